// Arbitrary compiler listings: the markup is text only (no tag can open, every
// "&" starts a reference), plain ASCII, and free of control characters other
// than tab, CR and LF.

#include "CompilerListing.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string markup = compilerlisting::ToMarkup(bytes);
    for (std::size_t i = 0; i < markup.size(); ++i) {
        const auto c = static_cast<unsigned char>(markup[i]);
        check(c != '<' && c != '>' && c != '"' && c != '\'');
        check(c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));
        if (c == '&') {
            const std::size_t end = markup.find(';', i);
            check(end != std::string::npos && end - i <= 9);
            check(markup[i + 1] == '#' || markup.compare(i, 4, "&lt;") == 0 ||
                  markup.compare(i, 4, "&gt;") == 0 || markup.compare(i, 5, "&amp;") == 0 ||
                  markup.compare(i, 6, "&quot;") == 0);
        }
    }
    return 0;
}
