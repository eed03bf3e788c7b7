# Writes OUTPUT, a C++ source that holds the browser client's files
# (ASSETS, found in ASSET_DIR) as string literals, served by the web terminal.
# index.html is served at "/", every other file at "/" and its path there.
set(body "")
set(table "")
set(n 0)
foreach(asset IN LISTS ASSETS)
  # Every byte as a \xNN escape of one string literal, 24 to a line: a
  # compiler reads a literal of a megabyte in a fraction of a second, where
  # an array initialiser of as many numbers takes it seconds and much memory.
  file(READ ${ASSET_DIR}/${asset} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${bytes}")
  string(REPEAT "\\\\x.." 24 line)
  string(REGEX REPLACE "(${line})" "\\1\"\n    \"" bytes "${bytes}")
  if(asset MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(asset MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(asset MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  elseif(asset MATCHES "\\.wasm$")
    set(type "application/wasm")
  else()
    set(type "application/octet-stream")
  endif()
  file(SHA256 ${ASSET_DIR}/${asset} digest)
  string(SUBSTRING "${digest}" 0 20 digest)
  if(asset STREQUAL "index.html")
    set(url "/")
  else()
    set(url "/${asset}")
  endif()
  string(APPEND body "const char kAsset${n}[] =\n    \"${bytes}\";\n")
  string(APPEND table "      {\"${url}\", \"${type}\", {kAsset${n}, sizeof kAsset${n} - 1}, \"\\\"${digest}\\\"\"},\n")
  math(EXPR n "${n} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp "// Generated from src/web/assets by embed_assets.cmake; do not edit.
#include \"web/assets.h\"

namespace gw::web {
namespace {

${body}
}  // namespace

std::span<const Asset> Assets() {
  static const Asset kAssets[] = {
${table}  };
  return kAssets;
}

}  // namespace gw::web
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
