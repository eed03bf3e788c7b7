// The web terminal's label printer: each print job goes as a raw job
// through CUPS to the printer the store set up for its shelf labels, the
// one named when the server starts, else CUPS's default destination, else
// the first destination by name.
#pragma once

#include <string>

namespace gw::web {

class LabelPrinter {
 public:
  // `name`: a CUPS destination; empty to take the default or the first.
  explicit LabelPrinter(std::string name = "");

  // Sends one raw job. Throws ui::PrintError, saying why, when there is no
  // printer or CUPS does not take the whole job.
  void print(const std::string& bytes) const;

  // The destination a job would go to now; empty when there is none.
  std::string destination() const;

 private:
  std::string name_;
};

}  // namespace gw::web
