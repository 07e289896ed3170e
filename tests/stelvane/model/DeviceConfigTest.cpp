// The configuration model: area requests through the Transact seam, writing
// modified areas only, the factory reset and its fallback, form posts,
// page builds, and the configuration files.

#include "CChunkFile.h"
#include "CDeviceConfig.h"
#include "CHtmlWriter.h"
#include "CPageStore.h"
#include "DescProgramBuilder.h"
#include "FakeTransact.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

using namespace descprogram;

namespace {

// Both the fixture and the golden page test hand this to SetBaseUrl. The golden test compares its
// page byte for byte, so a change here has to be checked against the stored file too.
const std::string Base = "http://127.0.0.1:4242/s3cr3t/";
// As a number this is 0x2D, which has bits 2 and 3 set, so the reference check does not treat area
// 0x11 as a plain area. The tests also expect such an area to be written with 0x18 and reset with
// 0x1E, where an area with flags 0 gets 0x38 and 0x3E.
constexpr uint8_t Dash = '-'; // the transfer flags of an area read with 0x41

// The small program most tests run on. Its numbers are built into many expectations: the field
// names v1 to v3, the image offsets and the exact request strings. A new area, binding or field
// therefore shifts expected values in tests far from here.
DescProgramBuilder testProgram()
{
    DescProgramBuilder b;
    b.title = "Test device";
    b.globals = 2;
    // Each entry is id, transfer flags, offset in the image and data length. One status byte
    // precedes the data, so an area takes length + 1 bytes: 0x10 has its status at 0 and data at 1
    // and 2, 0x11 status at 3 and data at 4, 0x12 status at 5 and data at 6, which makes an image
    // of 7 bytes.
    b.areas = {{0x10, 0, 0, 2}, {0x11, Dash, 3, 1}, {0x12, CDeviceConfig::AreaNoTransfer, 5, 1}};
    // The first number is an index into the areas above, not an area id, and the last is the width
    // in bits. Binding 0 reads its 16 bits with the high byte first, so 01 2C is 300.
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 8}, {2, BindArea, 0, 1}};
    std::size_t at = 0;
    b.page(KindPage, "Main", at);
    // Elements are posted as v1, v2, v3 in page order: speed, check box, level. The first number
    // is the width in digits, which comes back as size and maxlength in the page; the second picks
    // the binding. The level therefore sits in v3 although it uses binding 1.
    b.number(KindNumber, 5, 0, "Speed <m/s>", 0, 1000);
    b.op(KindCheckbox).u16(2).str("Enable");
    b.number(KindNumber, 3, 1, "Level", 0, 100);
    b.endPage(at);
    b.page(KindPage, "More", at);
    // Shares binding 0 with the speed field, so the second page shows the same two bytes in
    // hexadecimal.
    b.number(KindHexNumber, 4, 0, "Raw", 0, 0xFFFF);
    b.endPage(at);
    return b;
}

// A description file (".dfg") holding the program.
QByteArray descriptionFile(const std::vector<uint8_t> &program, const QString &name)
{
    // The chunk file writes into this local array, so the container has to be ended and CloseWrite
    // called before the array is returned.
    QByteArray bytes;
    CChunkFile file;
    file.OpenWriteBytes(&bytes);
    file.BeginContainer(CChunkFile::TagContainer);
    file.BeginWriteChunk(CChunkFile::TagProgram, 2);
    // The chunk's data is the name followed directly by the program bytes. The name is what saved
    // images and device records use as their description id.
    file.WriteString(name);
    file.WriteBytes(reinterpret_cast<const char *>(program.data()), qint64(program.size()));
    file.EndChunk();
    file.EndContainer(CChunkFile::TagTrailer);
    file.CloseWrite();
    return bytes;
}

// A model wired to a page store, an HTML writer and a fake device, with the test program already
// registered. The constructor selects no device and sends no request, so a test can check the
// selection itself or call show() to start from a built page.
struct Fixture
{
    Fixture()
    {
        html.SetBaseUrl(Base);
        model.SetHtmlWriter(&html);
        model.SetTransact(&device);
        const auto bytes = testProgram().build();
        // The block's id and name match record.configId and record.descriptionId below, which ties
        // the record to this program.
        CCfgBlock *block = model.programs().Add(0x12345678, "TESTDEV", CChunkFile::TagProgram, 2);
        block->SetData(bytes.data(), bytes.size());
        record.serialNumber = 0x12345678;
        record.deviceType = 0x1234;
        record.programVersion = 0x0102;
        record.configId = 0x12345678;
        record.descriptionId = "TESTDEV";
        record.portName = "COM1";
        // The device's own data: speed 300 (01 2C), level 7, check box 1. Area 0x02 is not part of
        // the program; it is there as the target of the factory reset fallback.
        device.areas = {{0x10, {0x01, 0x2C}}, {0x11, {7}}, {0x12, {1}}, {0x02, {0}}};
    }

    // Selects the device and builds its page; the requests start afresh.
    void show()
    {
        // show() and post() take the model lock themselves, so the tests call them first and take
        // their own lock afterwards.
        ModelLockGuard lock(model.lock());
        // A failing ASSERT leaves show() but not the test that called it, so later failures in
        // that test may only be a consequence of this one.
        ASSERT_TRUE(model.SelectDevice(&record));
        ASSERT_TRUE(model.ApplyAndBuildPage("a.htm"));
        device.requests.clear();
    }

    // Runs one form post through its three steps in the order they need: clear the state of the
    // previous post, parse the body, then evaluate it. The result is the number of a pressed user
    // button, or 0 if there was none; the button's text goes to text if the caller wants it.
    unsigned post(const std::string &body, std::string *text = nullptr)
    {
        ModelLockGuard lock(model.lock());
        model.ResetPostState();
        model.ParsePostBody(body);
        std::string action;
        const unsigned n = model.FinishPost(action);
        if (text)
            *text = action;
        return n;
    }

    // The serial is asked from the model at the moment of the call, so the post counts as coming
    // from the page built last. Call it after show(), and again for a post that follows another
    // page build.
    std::string serialLine() const { return "s1=" + std::to_string(model.pageSerial()) + "\r\n"; }
    // Reads the two data bytes behind the status byte of area 0x10, high byte first: 01 2C gives
    // 256 + 44 = 300. It looks at the image, not at the device, so it shows posted values before
    // they are written.
    unsigned speed() const { return unsigned(record.image[1]) << 8 | record.image[2]; }

    // The writer below is constructed with a pointer to this store, so the store has to be
    // declared before it.
    CPageStore store;
    CHtmlWriter html{&store};
    CDeviceConfig model;
    FakeTransact device;
    CfgDevice record;
};

} // namespace

TEST(DeviceConfig, AreasAreReadWithTheSubCodeTheirFlagsAsk)
{
    Fixture f;
    ModelLockGuard lock(f.model.lock());
    ASSERT_TRUE(f.model.SelectDevice(&f.record));
    EXPECT_EQ(f.model.DeviceState(), CDeviceConfig::Online);
    EXPECT_TRUE(f.model.LoadAllAreas());
    // A request reads as 09, area id, sub code, then any data. Area 0x12 is read like the others,
    // with 0x40: its no-transfer flag stops writing, not reading.
    EXPECT_EQ(f.device.requests, (std::vector<std::string>{"09 10 40", "09 11 41", "09 12 40"}));
    EXPECT_TRUE(f.model.AllAreasLoaded());
    EXPECT_EQ(f.speed(), 300u);
    // Loaded areas are not read again; a short or foreign reply loads nothing.
    f.model.LoadAllAreas();
    EXPECT_EQ(f.device.requests.size(), 3u);
    // Clearing the status byte makes the model regard area 0x10 as not loaded, so the next
    // LoadArea has to ask the device again.
    f.record.image[0] = 0;
    // One byte where the program says two. The reply has to be dropped as a whole, leaving the
    // loaded bit clear.
    f.device.areas[0x10] = {0x05};
    // The argument is the index of the area in the program, not its id.
    f.model.LoadArea(0u);
    EXPECT_EQ(f.record.image[0] & AreaLoaded, 0);
    // Without a connected link nothing is sent.
    f.device.connected = false;
    f.device.requests.clear();
    // LoadArea returns a pointer to the area's status byte even when loading failed, so the caller
    // has to test the loaded bit rather than the pointer.
    EXPECT_FALSE(*f.model.LoadArea(0u) & AreaLoaded);
    EXPECT_TRUE(f.device.requests.empty());
}

TEST(DeviceConfig, ApplyWritesOnlyModifiedAreasAndSkipsNoTransferAreas)
{
    Fixture f;
    f.show();
    const std::string page = *f.store.Get("a.htm");
    // The size and maxlength of 5 come from the field's digit count, not from its upper limit of
    // 1000.
    EXPECT_NE(page.find("<input name=\"v1\" value=\"300\" size=5 maxlength=5>"), std::string::npos);
    EXPECT_NE(page.find("Speed &lt;m/s&gt;"), std::string::npos);
    EXPECT_NE(page.find("value=\"Reset ALL (factory settings)\""), std::string::npos);

    // Speed and the check box change; the check box's area is not transferred.
    EXPECT_EQ(f.post(f.serialLine() + "v3=7\r\nv1=400\r\nb1=Apply Changes\r\n"), 0u);
    EXPECT_EQ(f.record.image[5], AreaLoaded | AreaModified) << "the missing box reads 0";
    EXPECT_TRUE(f.model.applyAllowed());
    EXPECT_EQ(f.speed(), 400u);
    f.device.requests.clear();
    {
        ModelLockGuard lock(f.model.lock());
        ASSERT_TRUE(f.model.ApplyAndBuildPage("a.htm"));
    }
    ASSERT_FALSE(f.device.requests.empty());
    // 400 is 0x0190, sent high byte first. The write has to come before any read, or the old value
    // would be read back over the new one.
    EXPECT_EQ(f.device.requests[0], "09 10 38 01 90");
    for (std::size_t i = 1; i < f.device.requests.size(); ++i)
        EXPECT_EQ(f.device.requests[i].substr(0, 5), "09 1") << "only reads follow";
    EXPECT_EQ(f.device.areas[0x10], (std::vector<uint8_t>{0x01, 0x90}));
    EXPECT_EQ(f.device.areas[0x12], std::vector<uint8_t>{1}) << "never sent";
    // The modified bit is cleared without a request. If it stayed set, AnyAreaModified would
    // remain true for an area that cannot be written.
    EXPECT_EQ(f.record.image[5], AreaLoaded) << "but counted as written";
    EXPECT_FALSE(f.model.AnyAreaModified());

    // Changed but not applied (no "b1"): the areas stay modified and the
    // rebuilt page warns.
    EXPECT_EQ(f.post(f.serialLine() + "v1=5\r\nv2=0\r\nv3=9\r\n"), 0u);
    f.device.requests.clear();
    {
        ModelLockGuard lock(f.model.lock());
        f.model.ApplyAndBuildPage("a.htm");
    }
    for (const auto &r : f.device.requests)
        EXPECT_NE(r.substr(0, 5), "09 10 38");
    EXPECT_NE(f.store.Get("a.htm")->find("Modified configuration has not been written yet!"),
              std::string::npos);
    EXPECT_NE(f.store.Get("a.htm")->find("class=\"excol\" value=\"Apply Changes\""),
              std::string::npos);
    f.device.requests.clear();
    // Called directly, the write needs no earlier Apply. Area 0x12 is missing from the requests
    // because of its no-transfer flag.
    EXPECT_TRUE(f.model.WriteModifiedAreas());
    EXPECT_EQ(f.device.requests, (std::vector<std::string>{"09 10 38 00 05", "09 11 18 09"}));
}

TEST(DeviceConfig, FailedWriteShowsTheCommunicationErrorAndKeepsTheModifiedBit)
{
    Fixture f;
    f.show();
    // v2=1 and v3=7 repeat what the device holds, so area 0x10 is the one modified area and the
    // modified bit checked at the end can only be its own.
    f.post(f.serialLine() + "v1=1\r\nv2=1\r\nv3=7\r\nb1=x\r\n");
    f.device.refused = {0x10};
    ModelLockGuard lock(f.model.lock());
    f.model.ApplyAndBuildPage("a.htm");
    EXPECT_NE(f.store.Get("a.htm")->find(CDeviceConfig::CommunicationErrorText), std::string::npos);
    EXPECT_TRUE(f.model.AnyAreaModified());
}

TEST(DeviceConfig, FactoryResetFallsBackToArea2)
{
    Fixture f;
    ModelLockGuard lock(f.model.lock());
    ASSERT_TRUE(f.model.SelectDevice(&f.record));
    EXPECT_TRUE(f.model.FactoryReset());
    // Each transferred area gets its own reset request: 0x3E for flags 0, 0x1E for area 0x11. Area
    // 0x12 is left out. The areas need not be loaded first, since no read shows up here.
    EXPECT_EQ(f.device.requests, (std::vector<std::string>{"09 10 3E", "09 11 1E"}));

    f.device.requests.clear();
    f.device.refused = {0x11};
    EXPECT_TRUE(f.model.FactoryReset());
    // One refused area is enough to trigger the request to area 0x02, and its success makes the
    // whole reset count as successful. If that is refused as well, the reset fails.
    EXPECT_EQ(f.device.requests, (std::vector<std::string>{"09 10 3E", "09 11 1E", "09 02 3E"}));

    f.device.requests.clear();
    f.device.refused = {0x11, 0x02};
    EXPECT_FALSE(f.model.FactoryReset());
}

// Each row posts one body to a fresh page and compares the outcome. A post is foreign, and changes
// nothing, if its serial is missing, wrong or malformed, or if it holds a field the parser does
// not accept, such as v0, v256 or a value of 80 characters. An invalid value is a different case:
// the post belongs to the page but fails the range check or lacks a value.
TEST(DeviceConfig, PostTable)
{
    enum Expect { Applied, NotApplied };
    struct Case
    {
        const char *what;
        std::string body; // "S" stands for the page serial line
        unsigned action;
        std::string text;
        // Masks of flags that must be set and must be clear. A flag in neither mask is not
        // checked, so a row can leave open what does not matter to it.
        uint32_t flagsSet, flagsClear;
        // The device starts at 300, so 300 means the posted speed was not taken over and 400 or
        // 401 means it was.
        unsigned speed; // after FinishPost
        // keep: the rebuilt page shows the posted texts again instead of the image's values.
        // apply: the post may be written to the device. The latter does not depend on b1, as the
        // rows without that button but with true show.
        bool keep, apply;
    };
    const uint32_t F = CDeviceConfig::PostForeign, M = CDeviceConfig::PostSerialMatches,
                   I = CDeviceConfig::PostInvalid, K = CDeviceConfig::PostSkipErrors,
                   A = CDeviceConfig::PostApply, R = CDeviceConfig::PostFactoryReset;
    // Compare the two rows with v3=500, which is above the limit of 100. Without ignerr the valid
    // v1=400 is discarded too, the speed stays 300 and the texts are kept. With f0=ignerr the
    // values before the first invalid one are stored, so the speed becomes 400, yet applying is
    // still not allowed.
    const std::vector<Case> cases = {
        {"valid post with Apply", "S|v1=400\r\nv2=1\r\nv3=7\r\nb1=Apply Changes\r\n", 0, "", M | A,
         F | I, 400, false, true},
        {"Reset ALL", "S|v1=300\r\nv2=1\r\nv3=7\r\nb2=Reset\r\n", 0, "", M | R, F | A, 300, false,
         true},
        {"s1 of an older page", "s1=99999\r\nv1=400\r\nv2=1\r\nv3=7\r\nb1=x\r\n", 0, "", A | F, M,
         300, false, false},
        {"s1 not a number", "s1=abc\r\nv1=400\r\n", 0, "", F, M, 300, false, false},
        {"another s number", "S|s2=1\r\nv1=400\r\nv2=1\r\nv3=7\r\n", 0, "", M | F, I, 300, false,
         false},
        {"out of range keeps the posted texts", "S|v1=400\r\nv2=1\r\nv3=500\r\nb1=x\r\n", 0, "",
         M | I | A, F, 300, true, false},
        {"ignerr applies up to the first invalid",
         "S|v1=400\r\nv2=1\r\nv3=500\r\nf0=ignerr\r\nb1=x\r\n", 0, "", M | I | K, F, 400, false,
         false},
        {"ignerr for an older page changes nothing", "s1=99999\r\nv1=400\r\nf0=ignerr\r\n", 0, "",
         F | K, M, 300, false, false},
        {"user button u5=x", "S|v1=400\r\nu5=x\r\n", 5, "x", 0, I | F, 300, false, false},
        {"user button in hex", "u0x66=Retry\r\n", 0x66, "Retry", 0, 0, 300, false, false},
        {"v256", "S|v1=400\r\nv2=1\r\nv3=7\r\nv256=1\r\n", 0, "", M | F, 0, 300, false, false},
        {"v0", "S|v0=1\r\nv1=400\r\nv2=1\r\nv3=7\r\n", 0, "", M | F, 0, 300, false, false},
        {"80 characters", "S|v1=" + std::string(80, '1') + "\r\nv2=1\r\nv3=7\r\n", 0, "", M | F, 0,
         300, false, false},
        {"missing check box reads 0", "S|v1=400\r\nv3=7\r\nb1=x\r\n", 0, "", M | A, I | F, 400,
         false, true},
        {"missing value element is invalid", "S|v1=400\r\nv2=1\r\nb1=x\r\n", 0, "", M | I, F, 300,
         true, false},
        {"no trailing CR LF drops the last field", "S|v1=400\r\nv2=1\r\nv3=7\r\nb1=x", 0, "", M,
         A | F | I, 400, false, true},
        {"LF only and blanks", "S|  v1=401 \nv2=1\n\tv3=7\n", 0, "", M, F | I, 401, false, true},
        {"only line ends", "\r\n\r\n", 0, "", F, M, 300, false, false},
        {"a line without a printable byte is skipped", "S|\x01\x02\r\nv1=400\r\nv2=1\r\nv3=7\r\n",
         0, "", M, F, 400, false, true},
        {"foreign line", "S|v1=400\r\nv2=1\r\nv3=7\r\n=x\r\n", 0, "", M | F, 0, 300, false, false},
    };
    for (const Case &c : cases) {
        // A new fixture for each row, since a post changes the image and the flags that the next
        // row would start from.
        Fixture f;
        f.show();
        std::string body = c.body;
        // rfind with position 0 is a test for the prefix. The real serial is known only after
        // show(), so it cannot be part of the table; the inserted line ends in CR LF and the rest
        // of the body starts on a line of its own.
        if (body.rfind("S|", 0) == 0)
            body = f.serialLine() + body.substr(2);
        std::string text;
        EXPECT_EQ(f.post(body, &text), c.action) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        // With a user button the action, its text and the unchanged speed are compared; the flags
        // are looked at only for posts without one.
        if (!c.action) {
            EXPECT_EQ(f.model.postFlags() & c.flagsSet, c.flagsSet) << c.what;
            EXPECT_EQ(f.model.postFlags() & c.flagsClear, 0u) << c.what;
            EXPECT_EQ(f.model.keepPostedTexts(), c.keep) << c.what;
            EXPECT_EQ(f.model.applyAllowed(), c.apply) << c.what;
        }
        EXPECT_EQ(f.speed(), c.speed) << c.what;
    }
}

TEST(DeviceConfig, InvalidPostRebuildsWithThePostedTextMarked)
{
    Fixture f;
    f.show();
    f.post(f.serialLine() + "v1=400\r\nv2=1\r\nv3=500\r\nb1=x\r\n");
    ModelLockGuard lock(f.model.lock());
    f.device.requests.clear();
    f.model.ApplyAndBuildPage("a.htm");
    const std::string page = *f.store.Get("a.htm");
    // The image still holds 7. The field shows the rejected 500 so that the user can correct it,
    // and the id marks it as wrong.
    EXPECT_NE(page.find("<input name=\"v3\" value=\"500\" size=3 maxlength=3 id=\"err\">"),
              std::string::npos);
    EXPECT_NE(page.find("<input type=\"checkbox\" name=\"f0\" value=\"ignerr\">skip error"),
              std::string::npos);
    // Apply was pressed, but an invalid post must not reach the device. The write code 0x38 must
    // therefore not appear in any request of this build.
    for (const auto &r : f.device.requests)
        EXPECT_EQ(r.find("38"), std::string::npos) << "nothing written";
}

TEST(DeviceConfig, PageTabsFollowThePageRequest)
{
    Fixture f;
    f.show();
    const std::string page = *f.store.Get("a.htm");
    // The first page is the current one, so the first inactive tab is the one for "More".
    const auto tab = page.find("<th id=taboff><input name=\"p");
    ASSERT_NE(tab, std::string::npos);
    // The tab's field name is taken from the page instead of being fixed here. 27 is the length of
    // the searched text without its final p: 14 characters up to the end of the th tag and 13 up
    // to the opening quote. The name thus starts with the p and ends at the next quote.
    const std::string name = page.substr(tab + 27, page.find('"', tab + 27) - (tab + 27));
    f.post(f.serialLine() + "v1=300\r\nv2=1\r\nv3=7\r\n" + name + "=More\r\n");
    ModelLockGuard lock(f.model.lock());
    f.model.ApplyAndBuildPage("a.htm");
    const std::string more = *f.store.Get("a.htm");
    EXPECT_NE(more.find("<input name=\"" + name + "\" type=\"submit\" value=\"More\" id=\"on\">"),
              std::string::npos);
    // The numbering starts again on the new page, so v1 is now the hexadecimal field: 300 with
    // four digits is 0x012C.
    EXPECT_NE(more.find("<input name=\"v1\" value=\"0x012C\""), std::string::npos);
}

TEST(DeviceConfig, BlankConfigurationFromADescriptionFileAndItsPage)
{
    const QString folder = testsupport::freshDir(QStringLiteral("descfiles"));
    const QString dfg = folder + "/12345678_test.dfg";
    {
        QFile file(dfg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(descriptionFile(testProgram().build(), QStringLiteral("TESTDEV")));
    }
    CPageStore store;
    CHtmlWriter html(&store);
    html.SetBaseUrl(Base);
    // This model gets no Transact, so everything below has to work without a device.
    CDeviceConfig model;
    model.SetHtmlWriter(&html);
    CfgDevice entry;
    // Supplies the record a file is loaded into. The model works on the returned pointer, so entry
    // has to stay alive as long as the model uses it.
    model.SetFileDeviceProvider([&entry](const std::string &, uint32_t, uint32_t, uint16_t,
                                         uint16_t, const std::string &) { return &entry; });
    std::vector<int> notes;
    model.SetNotifier([&notes](int code, CfgDevice *) { notes.push_back(code); });
    ModelLockGuard lock(model.lock());
    EXPECT_EQ(model.LoadFile(dfg.toStdString(), 1, {}), CDeviceConfig::LoadedProgram);
    EXPECT_EQ(model.configId(), 0x12345678u);
    // Builds a configuration from the program just loaded, so the description file has to come
    // first. The areas count as loaded and unmodified although nothing was read, and the notifier
    // is called exactly once.
    EXPECT_TRUE(model.NewConfigForFile((folder + "/new.defg").toStdString()));
    EXPECT_EQ(notes, std::vector<int>{CDeviceConfig::NotifyConfigLoaded});
    EXPECT_EQ(model.DeviceState(), CDeviceConfig::Offline);
    EXPECT_TRUE(model.AllAreasLoaded());
    EXPECT_FALSE(model.AnyAreaModified());
    ASSERT_TRUE(model.ApplyAndBuildPage("a.htm"));
    EXPECT_TRUE(model.AllAreasLoaded()) << "a file entry keeps its image";

    // The macro has to expand to a string literal, as it is joined with the file name at compile
    // time. The file is opened without text mode, so its line ends take part in the comparison.
    QFile golden(QStringLiteral(STELVANE_MODEL_GOLDEN "/blank_config_page.html"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const std::string page = *store.Get("a.htm");
    EXPECT_EQ(page, golden.readAll().toStdString());
    // Writes the page just built to the path in this variable, which gives a new golden file after
    // an intended change. The comparison above does not stop the test, so the dump also happens
    // when the pages differ; a golden file that cannot be opened does stop it earlier.
    if (const char *out = std::getenv("STELVANE_GOLDEN_OUT")) {
        QFile dump(QString::fromLocal8Bit(out));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(page.data(), qint64(page.size()));
    }
}

TEST(DeviceConfig, SavedConfigurationRoundTrip)
{
    const QString folder = testsupport::freshDir(QStringLiteral("defg"));
    const std::string path = (folder + "/saved.defg").toStdString();
    Fixture f;
    f.show();
    // No b1, so the values exist in the image alone while the device keeps 300, 1 and 7. What is
    // found in the file later must come from the image.
    f.post(f.serialLine() + "v1=777\r\nv2=0\r\nv3=42\r\n");
    {
        ModelLockGuard lock(f.model.lock());
        // Not loaded: nothing is written.
        const uint8_t status = f.record.image[3];
        f.record.image[3] = 0;
        f.device.connected = false;
        EXPECT_FALSE(f.model.SaveConfigFile(path));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        // Putting the status back keeps the posted 42 usable. Had the area been left as not
        // loaded, saving would have to read it again, and the device still holds 7.
        f.record.image[3] = status;
        f.device.connected = true;
        ASSERT_TRUE(f.model.SaveConfigFile(path));
    }

    CDeviceConfig loaded;
    CfgDevice entry;
    std::string entryPath;
    loaded.SetFileDeviceProvider(
        [&](const std::string &p, uint32_t, uint32_t, uint16_t, uint16_t, const std::string &) {
            entryPath = p;
            return &entry;
        });
    // The file brings its program along.
    ModelLockGuard lock(loaded.lock());
    // Both flags are expected: this model has no program registered, so the image can be laid out
    // only with the program from the same file.
    EXPECT_EQ(loaded.LoadFile(path, 1, {}),
              CDeviceConfig::LoadedProgram | CDeviceConfig::LoadedImage);
    EXPECT_EQ(entryPath, path);
    EXPECT_EQ(entry.descriptionId, "TESTDEV");
    EXPECT_EQ(entry.serialNumber, 0x12345678u);
    EXPECT_EQ(entry.deviceType, 0x1234);
    EXPECT_EQ(entry.programVersion, 0x0102);
    ASSERT_TRUE(loaded.foundBlock()) << loaded.lastLoadError();
    EXPECT_EQ(loaded.foundBlock()->name(), "TESTDEV");
    EXPECT_TRUE(loaded.AllAreasLoaded());
    EXPECT_FALSE(loaded.AnyAreaModified());
    EXPECT_EQ(entry.image.size(), f.record.image.size());
    // Loaded, not modified, with the saved data (777, 42 and the cleared box).
    EXPECT_EQ(entry.image, (std::vector<uint8_t>{1, 0x03, 0x09, 1, 42, 1, 0}));
    EXPECT_EQ(unsigned(entry.image[1]) << 8 | entry.image[2], 777u);
}

TEST(DeviceConfig, BrokenAndForeignFiles)
{
    Fixture f;
    ModelLockGuard lock(f.model.lock());
    // Only chunks of unknown kinds.
    QByteArray other;
    {
        CChunkFile file;
        file.OpenWriteBytes(&other);
        file.BeginContainer(CChunkFile::TagContainer);
        file.BeginWriteChunk(chunkTag("ABCD"), 1);
        file.WriteU32(5);
        file.EndChunk();
        file.EndContainer(CChunkFile::TagTrailer);
        file.CloseWrite();
    }
    // A readable container without a known chunk is not an error and has its own result, unlike
    // the bytes that are no container at all, which give 0 at the end of this test.
    EXPECT_EQ(f.model.LoadFileBytes(other, 0, {}), CDeviceConfig::LoadedOther);
    // An image of a later format version is refused with its text.
    QByteArray later;
    {
        CChunkFile file;
        file.OpenWriteBytes(&later);
        file.BeginContainer(CChunkFile::TagContainer);
        // The chunk's version is 2, while the next test loads an image of version 1. The refusal
        // has to come from the version alone, before the data, which is far too short for an
        // image, is read.
        file.BeginWriteChunk(CChunkFile::TagMemory, 2);
        file.WriteU32(5);
        file.EndChunk();
        file.EndContainer(CChunkFile::TagTrailer);
        file.CloseWrite();
    }
    std::string shown;
    f.model.SetErrorReporter([&shown](const std::string &text) { shown = text; });
    EXPECT_EQ(f.model.LoadFileBytes(later, 0, {}), 0);
    EXPECT_EQ(shown.rfind("You try to load a file, that is incompatible with", 0), 0u);
    // No device was selected before, so this shows that the refused file did not leave one behind.
    EXPECT_EQ(f.model.device(), nullptr);
    EXPECT_EQ(f.model.LoadFileBytes(QByteArray("garbage"), 0, {}), 0);
}

// The file is written by hand because saving from the model would only produce areas the program
// knows. It carries no program chunk, so the layout comes from the block the fixture registered as
// TESTDEV.
TEST(DeviceConfig, SavedImageSkipsAreasTheProgramLacks)
{
    Fixture f;
    CfgDevice entry;
    f.model.SetFileDeviceProvider([&entry](const std::string &, uint32_t, uint32_t, uint16_t,
                                           uint16_t, const std::string &) { return &entry; });
    QByteArray bytes;
    {
        CChunkFile file;
        file.OpenWriteBytes(&bytes);
        file.BeginContainer(CChunkFile::TagContainer);
        file.BeginWriteChunk(CChunkFile::TagMemory, 1);
        file.WriteString(QString());
        file.WriteByte(0);
        file.WriteU32(0x12345678);
        file.WriteU16(0x0102);
        file.WriteU16(0x1234);
        file.WriteU32(77);
        file.WriteU32(0x12345678);
        file.WriteString(QStringLiteral("TESTDEV"));
        // Number of area records that follow, including the one unknown to the program.
        file.WriteU16(3);
        // One area record: a 9, the id, a zero byte, the data length and the data. The length lets
        // the loader step over an area it cannot place; without that step it would look for area
        // 0x11 in the middle of the foreign data.
        const auto area = [&file](uint8_t id, const QByteArray &data) {
            file.WriteByte(9);
            file.WriteByte(id);
            file.WriteByte(0);
            file.WriteU16(uint16_t(data.size()));
            file.WriteBytes(data.constData(), data.size());
        };
        area(0x10, QByteArray::fromHex("0102"));
        area(0x55, QByteArray::fromHex("AABBCC")); // not in the program
        area(0x11, QByteArray::fromHex("09"));
        file.EndChunk();
        file.EndContainer(CChunkFile::TagTrailer);
        file.CloseWrite();
    }
    ModelLockGuard lock(f.model.lock());
    EXPECT_EQ(f.model.LoadFileBytes(bytes, 0, {}), CDeviceConfig::LoadedImage);
    EXPECT_EQ(entry.serialNumber, 77u);
    // Area 0x11 lands at offset 3 although a foreign record came before it: the position follows
    // from the program, not from the order in the file. Area 0x12 is not in the file and keeps
    // status 0.
    EXPECT_EQ(entry.image, (std::vector<uint8_t>{1, 1, 2, 1, 9, 0, 0}))
        << "areas 0x10 and 0x11 loaded, 0x12 not";
    EXPECT_FALSE(f.model.AllAreasLoaded());
}

TEST(DeviceConfig, DescriptionFilesAreLookedForInTheFoldersInOrder)
{
    const QString base = testsupport::freshDir(QStringLiteral("descsearch"));
    // The result follows the order of this list. The files are created in another order, with the
    // user folder first, so a match by creation order would fail.
    const std::vector<std::string> folders = {(base + "/cfg").toStdString(), base.toStdString(),
                                              (base + "/user").toStdString()};
    QDir().mkpath(base + "/cfg");
    QDir().mkpath(base + "/user");
    // Three files match id 0x12, written as eight hexadecimal digits at the start of the name. The
    // other two differ in the id or in the ending and must not be found. The files are empty, so
    // the name alone decides.
    for (const QString &name :
         {QStringLiteral("/user/00000012_a.dfg"), QStringLiteral("/00000012_b.dfg"),
          QStringLiteral("/cfg/00000012_c.dfg"), QStringLiteral("/00000013_x.dfg"),
          QStringLiteral("/00000012_y.defg")}) {
        QFile file(base + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CDeviceConfig model;
    const auto found = model.FindDescriptionFile(0x12, folders);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], (base + "/cfg/00000012_c.dfg").toStdString());
    EXPECT_EQ(found[1], (base + "/00000012_b.dfg").toStdString());
    EXPECT_EQ(found[2], (base + "/user/00000012_a.dfg").toStdString());
}

TEST(DeviceConfig, CopyConfigurationWritesTheSourceAreas)
{
    Fixture f;
    ModelLockGuard lock(f.model.lock());
    ASSERT_TRUE(f.model.SelectDevice(&f.record));
    ASSERT_TRUE(f.model.LoadAllAreas());
    CfgDevice source = f.record;
    // Same layout as the target, since the record was copied: status 1 and 00 2A for area 0x10,
    // status 1 and 63 for area 0x11.
    source.image = {1, 0x00, 0x2A, 1, 0x63, 0, 0}; // 0x12 not loaded: left alone
    f.device.requests.clear();
    EXPECT_TRUE(f.model.CopyConfigurationFrom(source));
    EXPECT_EQ(f.device.requests, (std::vector<std::string>{"09 10 38 00 2A", "09 11 18 63"}));
    // The copied areas end up loaded and no longer modified. The last two bytes are the target's
    // own area 0x12, as loaded from the device before.
    EXPECT_EQ(f.record.image, (std::vector<uint8_t>{1, 0x00, 0x2A, 1, 0x63, 1, 1}));
    // Three bytes cover area 0x10 alone, while the program needs seven. The copy has to be refused
    // instead of reading past the end of the source image.
    source.image.resize(3); // an image too short for the program
    EXPECT_FALSE(f.model.CopyConfigurationFrom(source));
}

// A copy between devices of two schemes whose programs give area 0x10
// different lengths (the areas at other offsets, too): the source's image is
// read with its own program, the target gets the shorter length and the rest
// of its area cleared. The second program lives in the first one's block
// (found by id there) or in a block of its own.
TEST(DeviceConfig, CopyBetweenProgramsWithDifferentAreaLengthsCopiesTheShorterLength)
{
    struct Case
    {
        uint16_t targetLength, sourceLength;
        bool sameBlock;
        std::vector<uint8_t> sourceData;
        std::string written;
        std::vector<uint8_t> targetData;
    };
    // First row: the target holds two bytes and gets A1 A2, the rest is cut off. The others: the
    // target holds four and the source two, so two zero bytes fill the area up.
    const std::vector<Case> cases = {
        {2, 4, false, {0xA1, 0xA2, 0xA3, 0xA4}, "09 10 38 A1 A2", {0xA1, 0xA2}},
        {4, 2, false, {0xB1, 0xB2}, "09 10 38 B1 B2 00 00", {0xB1, 0xB2, 0, 0}},
        {4, 2, true, {0xC1, 0xC2}, "09 10 38 C1 C2 00 00", {0xC1, 0xC2, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetLength << " <- " << c.sourceLength
                                        << (c.sameBlock ? " (one block)" : ""));
        const auto program = [](uint32_t id, uint16_t length, const char *title) {
            DescProgramBuilder b;
            b.configId = id;
            b.title = title;
            // Area 0x11 after area 0x10, so its offset moves with the length.
            b.areas = {{0x10, 0, 0, length}, {0x11, 0, uint16_t(length + 1), 1}};
            b.bindings = {{0, BindArea, 0, 8}};
            std::size_t at = 0;
            b.page(KindPage, "Main", at);
            b.number(KindNumber, 3, 0, "First", 0, 255);
            b.endPage(at);
            return b.build();
        };
        CDeviceConfig model;
        FakeTransact device;
        model.SetTransact(&device);
        const auto target = program(0x100, c.targetLength, "Target");
        const auto source = program(0x200, c.sourceLength, "Source");
        CCfgBlock *targetBlock = model.programs().Add(0x100, "TARGET", CChunkFile::TagProgram, 2);
        std::vector<uint8_t> bytes = target;
        if (c.sameBlock) {
            // The second program follows the first one's length: where its
            // end marker stood.
            bytes.pop_back();
            bytes.insert(bytes.end(), source.begin(), source.end());
        }
        targetBlock->SetData(bytes.data(), bytes.size());
        // In this case the source's program can be reached through its own block, named like the
        // source's description id.
        if (!c.sameBlock) {
            CCfgBlock *block = model.programs().Add(0x200, "SOURCE", CChunkFile::TagProgram, 2);
            block->SetData(source.data(), source.size());
        }

        CfgDevice from;
        from.serialNumber = 1;
        from.deviceType = 0x1234;
        from.configId = 0x200;
        from.descriptionId = "SOURCE";
        from.portName = "COM1";
        // Laid out by the source's program: [status, data...] for 0x10, then
        // 0x11.
        from.image = {1};
        from.image.insert(from.image.end(), c.sourceData.begin(), c.sourceData.end());
        from.image.insert(from.image.end(), {1, 0x77});

        CfgDevice to = from;
        to.serialNumber = 2;
        to.configId = 0x100;
        to.descriptionId = "TARGET";
        to.image.clear();
        // The device starts out filled with EE, so a byte that was neither copied nor cleared
        // shows up in the comparison.
        device.areas = {{0x10, std::vector<uint8_t>(c.targetLength, 0xEE)}, {0x11, {0xEE}}};

        ModelLockGuard lock(model.lock());
        ASSERT_TRUE(model.SelectDevice(&to));
        EXPECT_EQ(model.FindProgramById(0x100)->title, "Target");
        // The search by id covers the block of the selected device. A source program in a block of
        // its own is not found this way, although it is registered, and the copy below still has
        // to work.
        EXPECT_EQ(model.FindProgramById(0x200).has_value(), c.sameBlock);
        EXPECT_FALSE(model.FindProgramById(0x300).has_value());
        ASSERT_TRUE(model.LoadAllAreas());
        // The range starts behind the status byte, so the area stays loaded while its data differs
        // from what the copy should leave.
        std::fill(to.image.begin() + 1, to.image.begin() + 1 + c.targetLength, uint8_t(0xEE));
        device.requests.clear();
        EXPECT_TRUE(model.CopyConfigurationFrom(from));
        // Area 0x11 has flags 0 in these programs, so it is written with 0x38 and not with 0x18 as
        // in the fixture. The 77 proves that it was found at the source's offset.
        EXPECT_EQ(device.requests, (std::vector<std::string>{c.written, "09 11 38 77"}));
        EXPECT_EQ(device.areas[0x10], c.targetData);
        EXPECT_EQ(std::vector<uint8_t>(to.image.begin() + 1, to.image.begin() + 1 + c.targetLength),
                  c.targetData);
        // The model still shows the target's program.
        EXPECT_EQ(model.header().title, "Target");
    }
}

// The reference check of an online page build: the device's areas against
// the reference copy (0x4E), plain areas (neither bit 2 nor 3) also against
// their alternate (0x41); only a dirty image is checked.
TEST(DeviceConfig, CheckAgainstReferenceCountsDifferencesOnlyForADirtyImage)
{
    struct Case
    {
        const char *what;
        bool dirty;
        std::vector<uint8_t> reference, alternate; // of the plain area 0x10
        bool valid;
        std::size_t requests;
    };
    // Area 0x10 of the device holds 01 2C, so that value as reference means no difference, and 00
    // 10 means one. In the first row the reference differs too, but the clean image keeps it from
    // being noticed.
    const Case cases[] = {
        {"a clean image is not read again", false, {0x00, 0x10}, {0x00, 0x10}, false, 0},
        {"the device and its alternate differ from the reference",
         true,
         {0x00, 0x10},
         {0x00, 0x10},
         true,
         5},
        {"nothing differs from the reference", true, {0x01, 0x2C}, {0x01, 0x2C}, false, 5},
        {"only the device differs, the alternate does not count twice",
         true,
         {0x00, 0x10},
         {0x01, 0x2C},
         true,
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        ModelLockGuard lock(f.model.lock());
        ASSERT_TRUE(f.model.SelectDevice(&f.record));
        ASSERT_TRUE(f.model.LoadAllAreas());
        // These answers are keyed by area and sub code, so area 0x10 can give a different copy for
        // each kind of read.
        f.device.readsBySub[{0x10, CDeviceConfig::SubReadReference}] = c.reference;
        f.device.readsBySub[{0x10, CDeviceConfig::SubReadAlternate}] = c.alternate;
        f.record.imageDirty = c.dirty;
        f.record.imageValid = false;
        // Needed for the check on area 0x11 further down: LoadAllAreas reads that area with the
        // very request, 09 11 41, that must not occur during the check.
        f.device.requests.clear();
        EXPECT_EQ(f.model.CheckAgainstReference(), c.valid);
        EXPECT_EQ(f.record.imageValid, c.valid);
        EXPECT_FALSE(f.record.imageDirty);
        EXPECT_EQ(f.device.requests.size(), c.requests)
            << ::testing::PrintToString(f.device.requests);
        // Area 0x11 has bits 2 and 3: its reference only.
        for (const std::string &r : f.device.requests)
            EXPECT_NE(r, "09 11 41");
        // A found difference also stores the checked image as a copy, so both must be equal at
        // this point.
        if (c.valid) {
            EXPECT_EQ(f.record.imageCopy, f.record.image);
        }
    }
}

TEST(DeviceConfig, ProgramListLeavesTheGlobalsAndThePageAsTheyWere)
{
    Fixture f;
    DescProgramBuilder other = testProgram();
    other.configId = 0x0BADCAFE;
    other.title = "Other device";
    const auto bytes = other.build();
    f.model.programs()
        .Add(0x0BADCAFE, "OTHER", CChunkFile::TagProgram, 2)
        ->SetData(bytes.data(), bytes.size());
    f.show();
    ModelLockGuard lock(f.model.lock());
    ASSERT_GE(f.model.values().top(), 1u);
    *f.model.values().Slot(1) = 42;
    f.model.SetCurrentPage(7);
    const uint32_t configId = f.model.header().configId;

    // The list is written into a page that is already open, and the store is read after ClosePage.
    ASSERT_TRUE(f.html.OpenPage("list.htm"));
    EXPECT_GE(f.model.WriteProgramList(), 2u);
    ASSERT_TRUE(f.html.ClosePage());
    const std::string page = *f.store.Get("list.htm");
    // An entry consists of the id with eight hexadecimal digits and the title from the program
    // itself, not the block's name OTHER.
    EXPECT_NE(page.find("CFG 0BADCAFE : Other device"), std::string::npos);
    EXPECT_EQ(*f.model.values().Slot(1), 42u);
    EXPECT_EQ(f.model.currentPage(), 7u);
    EXPECT_EQ(f.model.header().configId, configId);
}

TEST(DeviceConfig, APageWhoseProgramStoppedSaysWhy)
{
    Fixture f;
    f.model.SetDeviceName("TESTDEV");
    {
        ModelLockGuard lock(f.model.lock());
        ASSERT_TRUE(f.model.SelectDevice(&f.record));
        // Two records are fewer than the first page holds, so the program stops in the middle of
        // the build. The page must be stored all the same, with the reason in it; the offset's
        // value is left open so that changes to the test program do not break this.
        f.model.SetRecordBudget(2);
        f.model.ApplyAndBuildPage("a.htm");
    }
    const std::string page = *f.store.Get("a.htm");
    EXPECT_NE(page.find("<div class=\"err\">&nbsp;&nbsp;Device TESTDEV: description program "
                        "stopped at offset"),
              std::string::npos)
        << page;
}
