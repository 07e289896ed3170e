/*
 * Turns a listing file of unknown content into a page in three steps: Read takes a bounded number
 * of bytes, ToMarkup decodes and escapes them, and WritePage puts the result into a preformatted
 * block. The bytes stay raw until ToMarkup, so the cut may fall inside a UTF-8 sequence, whose
 * remaining bytes then show as replacement characters.
 */
#include "CompilerListing.h"

#include "CHtmlWriter.h"

#include <fstream>

namespace compilerlisting {

namespace {

const char kReplacement[] = "&#65533;";
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;
// The C1 control characters.
constexpr char32_t kControlFirst = 0x80;
constexpr char32_t kControlLast = 0x9F;

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The UTF-8 sequence at `at`: its code point and length; 0 when the bytes
// there are not a valid sequence.
std::size_t decode(const std::string &bytes, std::size_t at, char32_t &point)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms and F5 upwards would exceed the last code point,
    // so neither is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[at + i]);
        if (!continuation(c))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        point = point << 6 | (c & 0x3F);
    }
    // The length's least value rejects overlong forms: E0 80 AF decodes to 0x2F, which is below
    // 0x800.
    if (point < least || point > kLastCodePoint ||
        (point >= kSurrogateFirst && point <= kSurrogateLast))
        return 0;
    return length;
}

bool plainAscii(unsigned char c)
{
    return c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F);
}

} // namespace

bool Read(const std::string &path, Listing &listing, std::size_t limit)
{
    listing = Listing();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // One byte more than shown tells whether the file goes on.
    listing.bytes.resize(limit + 1);
    file.read(listing.bytes.data(), std::streamsize(limit + 1));
    // A file shorter than the buffer ends the read early, which is no error here; the count alone
    // decides the size and the cut.
    const auto got = std::size_t(file.gcount());
    listing.cut = got > limit;
    listing.bytes.resize(listing.cut ? limit : got);
    return true;
}

std::string ToMarkup(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    std::string run; // plain ASCII, escaped as one piece
    // Has to run before anything else is appended to the output, or the pending ASCII would land
    // behind text that follows it.
    const auto flush = [&] {
        out += CHtmlWriter::Escape(run);
        run.clear();
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x80) {
            if (plainAscii(c)) {
                run += char(c);
            } else {
                flush();
                out += kReplacement;
            }
            ++at;
            continue;
        }
        flush();
        char32_t point = 0;
        const std::size_t length = decode(bytes, at, point);
        if (length == 0 || (point >= kControlFirst && point <= kControlLast))
            out += kReplacement;
        else
            out += "&#" + std::to_string(unsigned(point)) + ";";
        // After an invalid sequence only one byte is skipped, so a valid character starting at the
        // next byte is still found.
        at += length == 0 ? 1 : length;
    }
    flush();
    return out;
}

bool WritePage(CHtmlWriter &writer, const std::string &page, const Listing &listing)
{
    if (!writer.OpenPage(page))
        return false;
    writer.WriteRaw("<pre>\r\n");
    writer.WriteRaw(ToMarkup(listing.bytes));
    writer.WriteRaw("</pre>\r\n");
    if (listing.cut)
        writer.WriteRaw("<b>listing cut after " + std::to_string(listing.bytes.size()) +
                        " bytes</b>\r\n");
    return writer.ClosePage();
}

} // namespace compilerlisting
