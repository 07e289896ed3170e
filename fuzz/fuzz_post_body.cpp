// Arbitrary bytes as the body of a form post to a configuration page: split
// into lines, parsed, validated and applied, then the page is written to the
// device (a device in memory) and built again. Half the inputs carry the page
// serial first, so validation and the writes are reached too.

#include "CDeviceConfig.h"
#include "CHtmlWriter.h"
#include "CPageStore.h"
#include "DescProgramBuilder.h"
#include "FakeTransact.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace descprogram;

namespace {

// The lambda runs on the first call only, so every input shares one built program. The static
// keeps the bytes alive for the whole process, and the pointer passed to SetData stays valid.
const std::vector<uint8_t> &program()
{
    static const std::vector<uint8_t> bytes = [] {
        DescProgramBuilder b;
        // The first and last number of each area agree with the device in memory set up below:
        // 0x10 has 4 bytes, 0x11 has 2 and 0x12 has 1. Change both places together.
        b.areas = {{0x10, 0, 0, 4}, {0x11, '-', 5, 2}, {0x12, 0x02, 8, 1}};
        b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16},
                      {0, BindArea, 16, 12},
                      {1, BindArea, 0, 8},
                      {2, BindArea, 0, 1},
                      {1, BindArea, 8, 3}};
        // Handed to page and then to the endPage that closes it, so a page must be ended before
        // the next one reuses the variable.
        std::size_t at = 0;
        b.page(KindPage, "Main", at);
        b.number(KindNumber, 5, 0, "Speed", 0, 1000);
        b.number(KindHexNumber, 4, 1, "Mask", 0, 0xFFF);
        b.op(KindCheckbox).u16(3).str("Enable");
        b.op(KindBreakGroup).str("G");
        b.number(KindNumber, 3, 2, "Level", 10, 200);
        // The count given to u8 must equal the number of choice strings that follow: 3 here, 2 for
        // the select below. Both lists use the same number 4 in u16, so one body can address it
        // through two elements.
        b.op(KindRadioList).u16(4).str("Mode").varint(0).u16(6).u8(3);
        b.str("a").str("b").str("c");
        b.op(KindSelect).u8(0).u16(4).str("Sel").varint(0).u16(6).u8(2).str("x").str("*y");
        b.op(KindGroupEnd);
        b.endPage(at);
        b.page(KindReadOnlyPage, "Info", at);
        b.number(KindNumber, 5, 0, "Speed", 0, 1000);
        b.endPage(at);
        return b.build();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Byte 0 is read as a flag and size - 1 is taken further down, which would wrap round for an
    // empty input.
    if (size == 0)
        return 0;
    CPageStore store;
    CHtmlWriter html(&store);
    html.SetBaseUrl("http://127.0.0.1:1/x/");
    CDeviceConfig model;
    model.SetHtmlWriter(&html);
    FakeTransact device;
    device.areas = {{0x10, {1, 2, 3, 4}}, {0x11, {5, 6}}, {0x12, {1}}, {0x02, {0}}};
    model.SetTransact(&device);
    // The 1 and "FUZZ" are repeated in the record's configId and descriptionId below; keep them
    // equal.
    CCfgBlock *block = model.programs().Add(1, "FUZZ", 0, 2);
    block->SetData(program().data(), program().size());
    CfgDevice record;
    record.serialNumber = 7;
    record.deviceType = 0x55;
    record.configId = 1;
    record.descriptionId = "FUZZ";
    record.portName = "COM1";

    ModelLockGuard lock(model.lock());
    check(model.SelectDevice(&record));
    // The page is built before the post because the body below quotes its serial.
    check(model.ApplyAndBuildPage("a.htm"));
    std::string body;
    // The serial is known only at run time, so the input cannot be relied on to contain it. An odd
    // first byte, such as 0x01, puts it in front; an even one leaves the body entirely to the
    // input.
    if (data[0] & 1)
        body = "s1=" + std::to_string(model.pageSerial()) + "\r\n";
    body.append(reinterpret_cast<const char *>(data + 1), size - 1);
    model.ResetPostState();
    model.ParsePostBody(body);
    std::string text;
    const unsigned action = model.FinishPost(text);
    if (!action)
        model.ApplyAndBuildPage("a.htm");
    // The page was already stored before the post, so it must be there whichever way the post
    // ended.
    check(store.Get("a.htm").has_value());
    // Asks for far more element numbers than the page defines, so numbers without an element must
    // keep the text limit too.
    for (unsigned n = 0; n < 256; ++n)
        check(model.ElementText(n).size() <= ElementState::TextChars);
    return 0;
}
