/*
 * Checks how TMenuList finds or inserts a value, how it treats duplicates and how its two caption
 * styles differ.
 */
#include "app/MenuList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString Values(const TMenuList& l) {
    QStringList v;
    for (int i = 0; i < l.Count(); ++i) v << QString::number(l[i].Value);
    return v.join(' ');
}

// SelectOrAdd returns the index of an existing value or inserts the new one in ascending position:
// 96000 goes last at 4 and 8000 first at 0.
TEST(MenuListTest, SelectOrAddFindsOrAppendsInOrder) {
    const struct {
        int32_t Value;
        int Index;
        const char* After;
    } cases[] = {
        {44100, 2, "11025 22050 44100 48000"},
        {96000, 4, "11025 22050 44100 48000 96000"},
        {8000, 0, "8000 11025 22050 44100 48000"},
    };
    for (const auto& c : cases) {
        TMenuList l;
        l.AddDefaults(lkSampleRate);
        EXPECT_EQ(l.SelectOrAdd(c.Value, lkSampleRate), c.Index) << c.Value;
        EXPECT_EQ(Values(l), c.After) << c.Value;
    }
    TMenuList l;
    l.AddDefaults(lkSignalLength);
    l.SelectOrAdd(1000, lkSignalLength);
    EXPECT_EQ(l[0].Caption, "1000 samps");
}

// Here Add appends without sorting. With duplicates, SelectOrAdd answers the first match and adds
// nothing.
TEST(MenuListTest, DuplicateValuesSelectTheFirst) {
    TMenuList l;
    l.Add(48000, "b");
    l.Add(44100, "first");
    l.Add(44100, "second");
    EXPECT_EQ(l.SelectOrAdd(44100, lkSampleRate), 0);
    EXPECT_EQ(l[0].Caption, "first");
    EXPECT_EQ(l[1].Caption, "second");
    EXPECT_EQ(l.Count(), 3);
}

// The editor caption differs only for sample rates, which get a capital "Samps".
TEST(MenuListTest, Captions) {
    EXPECT_EQ(TMenuList::StandardCaption(44100, lkSampleRate), "44100 samps/sec");
    EXPECT_EQ(TMenuList::EditorCaption(96000, lkSampleRate), "96000 Samps/sec");
    EXPECT_EQ(TMenuList::StandardCaption(4096, lkSignalLength), "4096 samps");
    EXPECT_EQ(TMenuList::EditorCaption(4096, lkSignalLength), "4096 samps");
    TMenuList l;
    l.AddDefaults(lkSignalLength);
    EXPECT_EQ(Values(l), "8192 16384 32768 65536");
    EXPECT_EQ(l[3].Caption, "65536 samps");
}

} // namespace
