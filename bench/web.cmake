# The web terminal's load benchmark: 20 terminals scanning through the HTTP
# and HTTPS server against the bare round trip of the same library (Beast);
# a plain program that prints them with their ratios.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
add_executable(web_bench ${CMAKE_CURRENT_SOURCE_DIR}/web_bench.cpp)
target_link_libraries(web_bench PRIVATE
  gw_web PkgConfig::HTTPLIB Boost::headers OpenSSL::SSL OpenSSL::Crypto)
# The same settings as src/web/server.cpp: the program must hold one
# definition of each of Beast's templates.
target_compile_definitions(web_bench PRIVATE BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
