// The description compiler's listing as a page: whatever the compiler wrote
// comes out as text (markup escaped, characters beyond ASCII as references,
// broken UTF-8 and control characters replaced), and only up to the limit.

#include "CompilerListing.h"
#include "CHtmlWriter.h"
#include "CPageStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: ToMarkup must turn bytes into exactly markup. The bytes are a std::string
// because a row may hold a NUL, which would end a C string.
struct Case
{
    const char *name;
    std::string bytes;
    std::string markup;
};

} // namespace

TEST(CompilerListing, EveryByteComesOutAsText)
{
    // Valid sequences become decimal references: C3 B6 gives 3 * 64 + 54 = 246. Each byte of a
    // broken sequence gives its own 65533, so the surrogate gives three and the over-long '<' two,
    // while C2 85 is well formed and gives one for its control character. The literals are split
    // before an e because it would extend the hex escape, and the length 8 keeps the text behind
    // the NUL.
    const Case cases[] = {
        {"plain lines", "line 1\tok\r\nline 2\n", "line 1\tok\r\nline 2\n"},
        {"markup", "<script>alert('x')</script> & \"q\"",
         "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"},
        {"two-byte UTF-8",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr&#246;&#223;e"},
        {"three and four bytes", "\xE2\x82\xAC \xF0\x9F\x98\x80", "&#8364; &#128512;"},
        {"a lone continuation byte", "a\x80z", "a&#65533;z"},
        {"Latin-1 instead of UTF-8",
         "Gr\xF6\xDF"
         "e",
         "Gr&#65533;&#65533;e"},
        {"a sequence cut at the end", "ab\xE2\x82", "ab&#65533;&#65533;"},
        {"an over-long encoding", "\xC0\xBC", "&#65533;&#65533;"},
        {"a surrogate", "\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},
        {"control characters", std::string("a\0b\x1B[1m\x7F", 8) + "\xC2\x85",
         "a&#65533;b&#65533;[1m&#65533;&#65533;"},
        {"nothing", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compilerlisting::ToMarkup(c.bytes), c.markup);
    }
}

TEST(CompilerListing, APageShowsTheListingUpToItsLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/listing.htm").toStdString();
    CPageStore store;
    CHtmlWriter writer(&store);
    compilerlisting::Listing listing;
    EXPECT_FALSE(compilerlisting::Read(path, listing)) << "no file, no listing";

    {
        // The block ends the file's life, which flushes and closes it before Read opens the path.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>0 errors</body></html>\r\n");
    }
    ASSERT_TRUE(compilerlisting::Read(path, listing));
    EXPECT_FALSE(listing.cut);
    ASSERT_TRUE(compilerlisting::WritePage(writer, "pagea.htm", listing));
    // A page missing from the store becomes an empty text. The search for the pre block then
    // fails, whereas the search for the cut note alone would pass.
    std::string page = store.Get("pagea.htm").value_or("");
    EXPECT_NE(page.find("<pre>\r\n&lt;html&gt;&lt;body&gt;0 errors&lt;/body&gt;&lt;/html&gt;\r\n"
                        "</pre>\r\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("listing cut"), std::string::npos);

    // A listing without end is read up to the limit, and the page says so.
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    ASSERT_TRUE(compilerlisting::Read(path, listing, 64));
    EXPECT_TRUE(listing.cut);
    EXPECT_EQ(listing.bytes, std::string(64, 'x'));
    // The listing is reused, so Read must also reset the cut flag left by the call before.
    ASSERT_TRUE(compilerlisting::Read(path, listing, 100));
    EXPECT_FALSE(listing.cut) << "exactly the limit is whole";
    // The listing holds all 100 bytes by now and has to be cut again for the page.
    ASSERT_TRUE(compilerlisting::Read(path, listing, 64));
    ASSERT_TRUE(compilerlisting::WritePage(writer, "pagea.htm", listing));
    page = store.Get("pagea.htm").value_or("");
    EXPECT_NE(page.find(std::string(64, 'x') + "</pre>\r\n<b>listing cut after 64 bytes</b>\r\n"),
              std::string::npos)
        << page;
}
