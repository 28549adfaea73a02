/*
 * Tests of the link bookkeeping between analyses and connectors. A TReferenceList pair holds one
 * entry for each other's owner, collection items link to an input signal, and analysis lists keep
 * one item per entry of an input list. Most cases count the entries on both sides after adding,
 * relinking, deleting or destroying an object, so that no entry is left pointing at a destroyed
 * object that a later Update could reach. Others check that an item refuses a collection of the
 * wrong class, that one handler set on a collection reaches each of its items, and that list
 * settings and events reach each item.
 */
#include "analysis/AnalysisList.h"
#include "analysis/Signal.h"
#include "analysis/SignalCollection.h"
#include "analysis/SignalItem.h"
#include "analysis/SignalList.h"
#include "analysis/SpectrumCollection.h"
#include "analysis/SpectrumItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A second AddReference to the same list adds nothing, so each side holds exactly one entry naming
// the other's owner. An explicit RemoveReference clears both sides and, unlike destruction, calls
// no handler.
TEST(References, AreMutualAndRemovedSilently) {
    TObject a, b;
    TReferenceList la(&a), lb(&b);
    int raised = 0;
    la.AddReference(&lb, [&](TObject*) { ++raised; });
    la.AddReference(&lb, [&](TObject*) { ++raised; }); // already there
    ASSERT_EQ(la.Count(), 1);
    ASSERT_EQ(lb.Count(), 1);
    EXPECT_EQ(la[0].OtherOwner, &b);
    EXPECT_EQ(lb[0].OtherOwner, &a);
    // Removal is asked of one side only, yet both counts drop to zero because the entries exist as
    // a pair.
    la.RemoveReference(&lb);
    EXPECT_EQ(la.Count() + lb.Count(), 0);
    EXPECT_EQ(raised, 0);
}

// Shows which side's handler fires: the handler passed by la runs with la's owner when la is
// destroyed first, and nothing runs when lb goes first.
TEST(References, DestroyingEitherSideCleansTheOther) {
    TObject a, b;
    auto lb = std::make_unique<TReferenceList>(&b);
    TObject* dying = nullptr;
    int raised = 0;
    {
        TReferenceList la(&a);
        la.AddReference(lb.get(), [&](TObject* d) {
            dying = d;
            ++raised;
        });
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(dying, &a);
    EXPECT_EQ(lb->Count(), 0);

    // A new list for the same owner, used to reverse the order of destruction.
    TReferenceList la(&a);
    la.AddReference(lb.get(), [&](TObject*) { ++raised; });
    lb.reset(); // the other side goes first: no handler, no dangling entry
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(la.Count(), 0);
}

// Each item that links to s adds one entry to s's list; Delete and the collection's destructor
// must each remove the entries of the items they destroy.
TEST(References, DestroyedConnectorLeavesNoEntryInItsInput) {
    TSignal s;
    {
        TSignalCollection chart(nullptr);
        chart.AddItem()->SetInput(&s);
        chart.AddItem()->SetInput(&s);
        EXPECT_EQ(s.ReferenceList()->Count(), 2);
        chart.Delete(0);
        EXPECT_EQ(s.ReferenceList()->Count(), 1);
    }
    EXPECT_EQ(s.ReferenceList()->Count(), 0);
    // With no entries left, this Update has no connector to notify.
    s.Update(); // nothing left to notify
}

// The middle signal is linked on both sides, as the input of sink and as a consumer of source;
// destroying it must clear sink's input and remove its entry from source.
TEST(References, DestroyedAnalysisWithLinksOnBothSides) {
    auto source = std::make_unique<TSignal>();
    auto middle = std::make_unique<TSignal>();
    TSignal sink;
    middle->SetInput(source.get());
    sink.SetInput(middle.get());
    middle.reset();
    EXPECT_EQ(sink.Input(), nullptr);
    EXPECT_EQ(source->ReferenceList()->Count(), 0);
}

// SetInput moves the link: the old input loses its entry, the new one gains it, and nullptr
// removes it without adding another.
TEST(References, RelinkingMovesTheReference) {
    TSignal a, b, c;
    c.SetInput(&a);
    c.SetInput(&b);
    EXPECT_EQ(a.ReferenceList()->Count(), 0);
    EXPECT_EQ(b.ReferenceList()->Count(), 1);
    c.SetInput(nullptr);
    EXPECT_EQ(b.ReferenceList()->Count(), 0);
}

// An item must be built with a collection of its own class. A null collection and a collection of
// the other class both raise the same message; only a TSpectrumItem inside a TSpectrumCollection
// succeeds.
TEST(Connectors, ItemsBelongToTheirCollectionClass) {
    TSignalCollection signals(nullptr);
    TSpectrumCollection spectra(nullptr);
    struct Case {
        std::function<void()> Create;
        bool Throws;
    };
    const Case cases[] = {
        {[] { TSignalItem i(nullptr); }, true},      {[&] { TSignalItem i(&spectra); }, true},
        {[] { TSpectrumItem i(nullptr); }, true},    {[&] { TSpectrumItem i(&signals); }, true},
        {[&] { TSpectrumItem i(&spectra); }, false},
    };
    for (const Case& c : cases) {
        if (!c.Throws) {
            EXPECT_NO_THROW(c.Create());
            continue;
        }
        // try/catch is used instead of EXPECT_THROW so that the exception text can be compared.
        try {
            c.Create();
            ADD_FAILURE() << "expected Collection = nil!";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Collection = nil!");
        }
    }
}

// The handler is set after the first item already exists, yet it reaches that item too. The sender
// is the item rather than the signal, and the calls follow item order.
TEST(Connectors, SharedHandlerReachesOldAndNewItemsWithTheItemAsSender) {
    TSignal s;
    TSignalCollection chart(nullptr);
    TSignalItem* first = chart.AddItem();
    std::vector<TObject*> senders;
    chart.SetOnInputUpdate([&](TObject* sender) { senders.push_back(sender); });
    TSignalItem* second = chart.AddItem();
    first->SetInput(&s);
    second->SetInput(&s);
    EXPECT_EQ(first->Input(), &s);
    s.Update();
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], first);
    EXPECT_EQ(senders[1], second);
}

// SetInputs copies every item's input into the target's own connectors: the target ends up with
// two connectors, and Input() returns the first one's link.
TEST(Connectors, AssigningInputsCopiesLinks) {
    TSignal a, b, target;
    TSignalCollection from(nullptr);
    from.SetCount(2);
    from.Items(0)->SetInput(&a);
    from.Items(1)->SetInput(&b);
    target.SetInputs(from);
    ASSERT_EQ(target.Inputs()->Count(), 2);
    EXPECT_EQ(target.Input(), &a);
    EXPECT_EQ(target.Inputs()->Items(1)->Input(), &b);
}

// The output list grows to match the input list. Each new item is named after the list plus its
// index ("Out2"), gets ListIndex 2 and links to the input item at the same index. OnItemAdd fires
// once per created item and OnAfterUpdate once per item on Update.
TEST(AnalysisLists, ItemsFollowTheInputListAndRelayEvents) {
    TSignalList inputs, outputs;
    outputs.SetName("Out");
    std::vector<TObject*> added, updated;
    outputs.OnItemAdd = [&](TObject* s) { added.push_back(s); };
    outputs.OnAfterUpdate = [&](TObject* s) { updated.push_back(s); };
    inputs.SetCount(3);
    outputs.SetInputs(&inputs);
    ASSERT_EQ(outputs.Count(), 3);
    EXPECT_EQ(added.size(), 3u);
    EXPECT_EQ(outputs.Items(2)->Name(), "Out2");
    EXPECT_EQ(outputs.Items(2)->ListIndex(), 2);
    EXPECT_EQ(outputs.Items(1)->Input(), inputs.Items(1));

    EXPECT_EQ(outputs.Update(), pipeOK);
    EXPECT_EQ(updated.size(), 3u);

    // Growing the input list to 4 is only checked after the next Update, which brings the output
    // list up to 4.
    inputs.SetCount(4);
    outputs.Update();
    EXPECT_EQ(outputs.Count(), 4);

    // With four items, index 4 is one past the end and is refused with this message.
    try {
        outputs.Delete(4);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Index >= AList.Count");
    }
    // After the first item is deleted, the remaining items are renumbered from 0.
    outputs.Delete(0);
    EXPECT_EQ(outputs.Items(0)->ListIndex(), 0);
}

// Input and Inputs exclude each other: a single input is copied to every item, while setting an
// input list drops the single input and empties the list. Destroying either source clears the link
// it held.
TEST(AnalysisLists, InputAndInputsAreExclusiveAndClearedOnDestruction) {
    TSignalList list;
    list.SetCount(2);
    auto single = std::make_unique<TSignal>();
    auto other = std::make_unique<TSignalList>();
    list.SetInput(single.get());
    EXPECT_EQ(list.Items(1)->Input(), single.get());
    list.SetInputs(other.get());
    EXPECT_EQ(list.Input(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    other.reset();
    EXPECT_EQ(list.Inputs(), nullptr);
    list.SetCount(1);
    list.SetInput(single.get());
    single.reset();
    EXPECT_EQ(list.Input(), nullptr);
    EXPECT_EQ(list.Items(0)->Input(), nullptr);
}

// The settings are made before Add, and the loop also checks the third item, so a list applies its
// current settings to items it creates later.
TEST(AnalysisLists, SettingsPropagateToItems) {
    TAnalysisList list;
    list.SetCount(2);
    list.SetActive(false);
    list.SetContinuous(false);
    list.SetSuspendNotifyUpdate(true);
    list.Add();
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_FALSE(list.Items(i)->Active());
        EXPECT_FALSE(list.Items(i)->Continuous());
        EXPECT_TRUE(list.Items(i)->SuspendNotifyUpdate());
    }
}

} // namespace
