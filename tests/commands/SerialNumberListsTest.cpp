// The main window's list of transponder serial numbers and their tag types.

#include "SerialNumberLists.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialNumberListsTest, KeepsEachSerialsTagTypeWhileItIsListed)
{
    SerialNumberLists lists;
    lists.addTransponder("AA", 4);
    lists.addTransponder("BB", 1);
    lists.addTransponder("AA", 3); // read again, as another type
    EXPECT_EQ(lists.lbSerialNumbers, (QStringList{"AA", "BB"}));
    EXPECT_EQ(lists.tagTypeOf("AA"), 3);
    EXPECT_EQ(lists.tagTypeOf("BB"), 1);
    EXPECT_EQ(lists.tagTypeOf("CC"), -1);

    // The oldest entry drops off the full list with its tag type.
    for (int i = 0; i < SerialNumberLists::MaxEntries; ++i)
        lists.addTransponder(QString::number(i), 1);
    EXPECT_EQ(lists.lbSerialNumbers.size(), SerialNumberLists::MaxEntries);
    EXPECT_EQ(lists.tagTypeOf("AA"), -1);
    EXPECT_EQ(lists.serialTagTypes.size(), SerialNumberLists::MaxEntries);

    // Emptied by its menu command: the next serial number forgets the rest.
    lists.lbSerialNumbers.clear();
    lists.addTransponder("DD", 6);
    EXPECT_EQ(lists.serialTagTypes.size(), 1);
    EXPECT_EQ(lists.tagTypeOf("DD"), 6);
}

TEST(SerialNumberListsTest, TheTagDialogsListKeeps101NewestFirstAndTheDataWindowListAddsOnce)
{
    SerialNumberLists lists;
    for (int i = 0; i < 102; ++i)
        EXPECT_TRUE(lists.addTransponder(QString::number(i), 1));
    ASSERT_EQ(lists.lbSerialNumbers.size(), 101);
    EXPECT_EQ(lists.lbSerialNumbers.first(), QStringLiteral("101"));
    EXPECT_EQ(lists.lbSerialNumbers.last(), QStringLiteral("1"));
    // Read again: not new, moved to the top.
    EXPECT_FALSE(lists.addTransponder(QStringLiteral("50"), 1));
    EXPECT_EQ(lists.lbSerialNumbers.first(), QStringLiteral("50"));

    lists.addToDataWindow(QStringLiteral("AA"));
    lists.addToDataWindow(QStringLiteral("BB"));
    lists.addToDataWindow(QStringLiteral("AA"));
    EXPECT_EQ(lists.lbSerienNummernInDataWindow, (QStringList{"AA", "BB"}));
}

} // namespace
