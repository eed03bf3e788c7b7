// Shelf labels of a supplier order in the label printer's language, EPL2:
// one command block per label, the whole set-up sent again for every copy,
// and one print job per order line. The bar code carries the line's EAN,
// the order number and the line number, so that a label scanned later
// leads back to the line it was printed for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/vb/value.h"

namespace gw::supplier {

// The EAN as 13 characters (cut, or filled with blanks), the order number
// as "0000", the line number as "000", then seven zeros.
std::string BarcodeData(std::string_view ean, int32_t numero, int32_t line);

// The command block of one label. Every line ends with CR LF; the quoted
// values are written for the printer: the description in the printer's
// code page (850, as the block selects it), a quote or backslash escaped,
// a control character as a blank.
std::string LabelBlock(std::string_view barcode, std::string_view desart, int32_t codcasa);

// How many labels a line gets from its delivered packages: one when none
// are recorded (empty or 0), else one per whole package counted from 1, so
// that 2,5 gives two and a negative count none. A count that is not a
// finite number gives kTooManyLabels.
int64_t LabelCopies(const Value& collic);

// More labels than this for one line are not sent: the job would tie up the
// printer for hours and is taken for a wrong delivered count.
inline constexpr int64_t kMostLabelsPerLine = 9999;
inline constexpr int64_t kTooManyLabels = kMostLabelsPerLine + 1;

}  // namespace gw::supplier
