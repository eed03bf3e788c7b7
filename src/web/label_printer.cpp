// Raw print jobs through CUPS. The destination is looked up for every job,
// so that a printer set up while the server runs is found. libcups keeps
// one connection to the scheduler per thread: each session's thread has
// its own.
#include "web/label_printer.h"

#include <cups/cups.h>

#include <utility>

#include "core/ui/terminal.h"

namespace gw::web {
namespace {

constexpr const char* kJobTitle = "Etichette";

[[noreturn]] void Refused(const std::string& destination) {
  throw ui::PrintError("la stampante " + destination +
                       " non ha accettato la stampa: " + cupsLastErrorString());
}

}  // namespace

LabelPrinter::LabelPrinter(std::string name) : name_(std::move(name)) {}

std::string LabelPrinter::destination() const {
  if (!name_.empty()) return name_;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string chosen;
  for (int i = 0; i < count && chosen.empty(); ++i)
    if (dests[i].is_default) chosen = dests[i].name;
  for (int i = 0; i < count && chosen.empty(); ++i) {
    std::string name = dests[i].name;
    for (int j = 0; j < count; ++j)
      if (std::string(dests[j].name) < name) name = dests[j].name;
    chosen = name;
  }
  cupsFreeDests(count, dests);
  return chosen;
}

void LabelPrinter::print(const std::string& bytes) const {
  const std::string target = destination();
  if (target.empty()) throw ui::PrintError("nessuna stampante per le etichette");
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, target.c_str(), kJobTitle, 0, nullptr);
  if (job == 0) Refused(target);
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, target.c_str(), job, kJobTitle, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, target.c_str(), job, 0);
    Refused(target);
  }
  const bool written =
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, target.c_str()) == IPP_STATUS_OK;
  if (!written || !finished) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, target.c_str(), job, 0);
    Refused(target);
  }
}

}  // namespace gw::web
