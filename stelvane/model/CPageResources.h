#pragma once

// The seven items the pages refer to besides themselves: the logo table's
// background, the side and maker logos, the three images of the device tree
// and the page script. They are made in memory (the two logos as SVG images
// naming the maker and the product, the others plain single-colour GIF
// images, all of the sizes the pages expect) and served by the view's server.

#include "CHtmlWriter.h"

#include <cstdint>
#include <string>

class CPageResources
{
public:
    // The bytes of a resource, and its content type.
    static const std::string &Bytes(CHtmlWriter::Resource resource);
    static const char *ContentType(CHtmlWriter::Resource resource);
    // The resource served under this name; ResourceCount when none.
    static CHtmlWriter::Resource Find(const std::string &name);

    // A GIF image of one colour (uncompressed LZW: every code is a literal).
    static std::string SolidGif(unsigned width, unsigned height, uint8_t r, uint8_t g, uint8_t b);

    // A logo of that size: two lines of text on the pages' green.
    static std::string TextLogo(unsigned width, unsigned height, const std::string &first,
                                const std::string &second);

    static const char *const PageScript;
};
