#pragma once

// The external description compiler's listing, shown as a page after every
// compilation. The listing is the compiler's output, not the program's: it
// is read only up to a limit and written into the page as text, every
// character escaped, so nothing in it can become markup or script in a page
// that posts into the configuration model.

#include <cstddef>
#include <string>

class CHtmlWriter;

namespace compilerlisting {

// The most of a listing a page shows.
constexpr std::size_t MaxBytes = 256 * 1024;

struct Listing
{
    std::string bytes; // the first MaxBytes (or `limit`) bytes of the file
    bool cut = false;  // the file holds more
};

// False when the file cannot be opened.
bool Read(const std::string &path, Listing &listing, std::size_t limit = MaxBytes);

// The text as page markup: read as UTF-8 (a byte outside a valid sequence,
// and a control character other than tab, CR and LF, stands as U+FFFD);
// the markup characters are escaped and every character beyond ASCII is
// written as a numeric reference, so the page's own encoding does not
// matter.
std::string ToMarkup(const std::string &bytes);

// Page `page` with the listing in a preformatted block, and a line saying
// where it was cut when it was.
bool WritePage(CHtmlWriter &writer, const std::string &page, const Listing &listing);

} // namespace compilerlisting
