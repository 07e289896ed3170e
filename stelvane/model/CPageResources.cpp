/*
 * Makes the images and the script that the pages refer to, all in memory. A requested name goes
 * through Find to an enum value, which then picks the data from Bytes and the type from
 * ContentType. A new resource needs its place in the enum, in the table in Bytes and in the type
 * switch.
 */
#include "CPageResources.h"

#include <array>

namespace {
// Appends the low byte first, the order GIF uses for sizes: 82 becomes 52 00 in hex. Bits above
// the sixteenth are dropped.
void put16(std::string &out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
} // namespace

// Places the tooltip area over the logo cell and keeps it there when the
// window is resized; hides the tab tooltip when the pointer leaves a tab.
// Elements the pages do not contain are skipped quietly.
const char *const CPageResources::PageScript =
    "// Stelvane page script\r\n"
    "var lastW = -1, lastH = -1;\r\n"
    "function placeTooltips() {\r\n"
    "  var cell = document.getElementById('logoarea');\r\n"
    "  var tips = document.getElementById('tooltips');\r\n"
    "  if (!cell || !tips) return;\r\n"
    "  var w = cell.offsetWidth, h = cell.offsetHeight;\r\n"
    "  if (w == lastW && h == lastH) return;\r\n"
    "  lastW = w; lastH = h;\r\n"
    "  var x = 0, y = 0;\r\n"
    "  for (var e = cell; e; e = e.offsetParent) { x += e.offsetLeft; y += e.offsetTop; }\r\n"
    "  tips.style.position = 'absolute';\r\n"
    "  tips.style.left = (x + 10) + 'px';\r\n"
    "  tips.style.top = (y + 26) + 'px';\r\n"
    "  tips.style.width = Math.max(0, w - 28) + 'px';\r\n"
    "  tips.style.height = Math.max(0, h - 44) + 'px';\r\n"
    "  tips.style.padding = '4px';\r\n"
    "}\r\n"
    "function hideTabTip() {\r\n"
    "  var t = document.getElementById('btooltip');\r\n"
    "  if (t) t.style.visibility = 'hidden';\r\n"
    "}\r\n"
    "function main() {\r\n"
    "  placeTooltips();\r\n"
    "  window.onresize = placeTooltips;\r\n"
    "  var inputs = document.getElementsByTagName('input');\r\n"
    "  for (var i = 0; i < inputs.length; ++i)\r\n"
    "    if (/^p[0-9]+$/.test(inputs[i].name)) inputs[i].onmouseout = hideTabTip;\r\n"
    "}\r\n";

std::string CPageResources::SolidGif(unsigned width, unsigned height, uint8_t r, uint8_t g,
                                     uint8_t b)
{
    // 7-bit codes plus clear and end make 8-bit codes; a clear code before
    // every 126 literals keeps the code size from growing, so each code is
    // one byte.
    constexpr unsigned MinCodeSize = 7;
    constexpr unsigned Clear = 1u << MinCodeSize, End = Clear + 1;
    // The first literal after a clear adds no table entry and each later one adds one, so 125
    // literals fill entries 130 to 253. The table stays below 256, where codes would grow to nine
    // bits and no longer be single bytes.
    constexpr unsigned LiteralsPerClear = Clear - 3; // one below the code-size step
    std::string out = "GIF89a";
    put16(out, width);
    put16(out, height);
    out += char(0xF6); // global colour table of 128 entries
    out += char(0);
    out += char(0);
    for (unsigned i = 0; i < 128; ++i) {
        out += char(i ? 0 : r);
        out += char(i ? 0 : g);
        out += char(i ? 0 : b);
    }
    out += ',';
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out += char(0);
    out += char(MinCodeSize);
    std::string codes;
    const unsigned long pixels = static_cast<unsigned long>(width) * height;
    // A 13 x 9 image has 117 pixels: one clear code, 117 zeros and the end code, 119 bytes in all.
    // Colour 0 is the one set from r, g and b.
    for (unsigned long i = 0; i < pixels; ++i) {
        if (i % LiteralsPerClear == 0)
            codes += char(Clear);
        codes += char(0);
    }
    codes += char(End);
    // A GIF data block states its length in one byte, so the codes are cut into runs of at most
    // 255; a zero length ends them.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out += char(n);
        out.append(codes, at, n);
    }
    out += char(0);
    out += ';';
    return out;
}

// Both texts go into the markup as they stand, so they must already be valid XML text. The
// baselines at 38 and 60 are fixed and suit the height of 82 used below.
std::string CPageResources::TextLogo(unsigned width, unsigned height, const std::string &first,
                                     const std::string &second)
{
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\"><rect width=\"" + w + "\" height=\"" + h +
           "\" fill=\"#008E52\"/><g fill=\"#FFFFFF\" font-family=\"Verdana, Arial, Helvetica, "
           "sans-serif\" text-anchor=\"middle\"><text x=\"" +
           std::to_string(width / 2) + "\" y=\"38\" font-size=\"20\" font-weight=\"bold\">" +
           first + "</text><text x=\"" + std::to_string(width / 2) +
           "\" y=\"60\" font-size=\"12\">" + second + "</text></g></svg>";
}

const std::string &CPageResources::Bytes(CHtmlWriter::Resource resource)
{
    // The order must match the Resource enum, as its value is the index. The array is filled on
    // the first call, and returned references stay valid until exit.
    static const std::array<std::string, CHtmlWriter::ResourceCount> items = {
        SolidGif(1, 82, 0xFF, 0xFF, 0xFF),
        TextLogo(140, 82, "tarnell", "electronic"),
        TextLogo(180, 82, "Stelvane", "Kelvo configuration"),
        SolidGif(2, 1, 0x80, 0x80, 0x80),
        SolidGif(2, 24, 0x80, 0x80, 0x80),
        SolidGif(13, 9, 0x40, 0x40, 0x40),
        std::string(PageScript),
    };
    static const std::string none;
    // Find's result for an unknown name gives an empty string here instead of an index past the
    // end.
    return resource < CHtmlWriter::ResourceCount ? items[resource] : none;
}

const char *CPageResources::ContentType(CHtmlWriter::Resource resource)
{
    switch (resource) {
    case CHtmlWriter::PageScript:
        return "text/javascript";
    case CHtmlWriter::MakerLogo:
    case CHtmlWriter::SideLogo:
        return "image/svg+xml";
    // ResourceCount ends up here too, so a GIF type does not prove that a name was found.
    default:
        return "image/gif";
    }
}

CHtmlWriter::Resource CPageResources::Find(const std::string &name)
{
    for (int r = 0; r < CHtmlWriter::ResourceCount; ++r)
        if (name == CHtmlWriter::ResourceName(CHtmlWriter::Resource(r)))
            return CHtmlWriter::Resource(r);
    return CHtmlWriter::ResourceCount;
}
