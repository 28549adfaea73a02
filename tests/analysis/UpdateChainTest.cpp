/*
 * Tests of the pull-driven update chain. Update on a consumer first pulls its inputs; an input
 * that executes notifies every connector linked to it, and then the consumer runs InternalUpdate,
 * which TProbe counts. Each link has an Updated flag: an input that produces a result marks its
 * links fresh, and a consumer clears its own link when it uses the result. A consumer therefore
 * pulls again only through a link that is not fresh. The pipe states an input returns decide
 * whether the consumer recomputes. The Chain fixture feeds Source to both a TProbe analyser and a
 * chart item that counts redraws.
 */
#include "Probe.h"
#include "analysis/SignalCollection.h"
#include "analysis/SignalItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One signal feeding an analyser and a chart-like connector.
struct Chain : ::testing::Test {
    TSignal Source;
    TProbe Analyzer;
    TSignalCollection Chart{nullptr};
    int ChartRedraws = 0;
    TSignalItem* ChartItem = nullptr;

    // The names set here are the prefixes expected in the error messages below.
    Chain() {
        Source.SetName("SignalForce");
        Analyzer.SetName("SpectrumAnalyzerForce");
        Analyzer.SetUsesInputs(true);
        Analyzer.SetInput(&Source);
        Chart.SetOnInputUpdate([this](TObject*) { ++ChartRedraws; });
        ChartItem = Chart.AddItem();
        ChartItem->SetInput(&Source);
    }
};

// One Update executes Source, which notifies the chart item once, and runs the analyser once.
// After that the analyser's link is consumed and must be pulled again.
TEST_F(Chain, UpdateExecutesTheSourceAndNotifiesEveryConsumer) {
    EXPECT_EQ(Analyzer.Update(), pipeOK);
    EXPECT_EQ(Analyzer.Runs, 1);
    EXPECT_EQ(ChartRedraws, 1);
    // The analyser consumed its link; the chart's link stays fresh.
    EXPECT_FALSE(Analyzer.Inputs()->Items(0)->Updated());
    EXPECT_TRUE(ChartItem->Updated());

    // A second Update pulls the source again and recomputes.
    EXPECT_EQ(Analyzer.Update(), pipeOK);
    EXPECT_EQ(Analyzer.Runs, 2);
    EXPECT_EQ(ChartRedraws, 2);
}

// Source's run for the analyser also marked second's link fresh, so second.Update uses that result
// and does not execute Source again.
TEST_F(Chain, SignalFeedingTwoConsumersExecutesOnce) {
    TProbe second;
    second.SetUsesInputs(true);
    second.SetInput(&Source);
    int sourceRuns = 0;
    Source.OnAfterUpdate = [&](TObject* s) {
        EXPECT_EQ(s, &Source);
        ++sourceRuns;
    };
    Analyzer.Update();
    EXPECT_TRUE(second.Inputs()->Items(0)->Updated());
    second.Update();
    EXPECT_EQ(sourceRuns, 1);
    EXPECT_EQ(Analyzer.Runs, 1);
    EXPECT_EQ(second.Runs, 1);
}

// The events run in the order get-input, before-update, after-update, notify. Suspending
// notification drops only the last one.
TEST_F(Chain, EventsRunInOrder) {
    std::string order;
    Analyzer.OnGetInput = [&](TObject*) { order += "G"; };
    Analyzer.OnBeforeUpdate = [&](TObject*) { order += "B"; };
    Analyzer.OnAfterUpdate = [&](TObject*) { order += "A"; };
    Analyzer.OnNotifyUpdate = [&](TObject*) { order += "N"; };
    Analyzer.Update();
    EXPECT_EQ(order, "GBAN");

    order.clear();
    Analyzer.SetSuspendNotifyUpdate(true);
    Analyzer.Update();
    EXPECT_EQ(order, "GBA");
}

// An inactive component returns pipeOK without running or pulling Source (redraws stay at 1).
// PipeState keeps pipeStream from the last active run.
TEST_F(Chain, InactiveComponentIgnoresPull) {
    Analyzer.Result = pipeStream;
    Analyzer.Update();
    Analyzer.SetActive(false);
    Analyzer.Result = pipeOK;
    EXPECT_EQ(Analyzer.Update(), pipeOK);
    EXPECT_EQ(Analyzer.Runs, 1);
    EXPECT_EQ(Analyzer.PipeState(), pipeStream);
    EXPECT_EQ(ChartRedraws, 1);
}

// A non-continuous component still runs itself but does not pull its input, so the chart is never
// notified.
TEST_F(Chain, NonContinuousComponentDoesNotPullItsInput) {
    Analyzer.SetContinuous(false);
    Analyzer.Update();
    EXPECT_EQ(Analyzer.Runs, 1);
    EXPECT_EQ(ChartRedraws, 0); // the source never ran
}

// Destroying the input clears both links and the chart's fresh flag. The next Update raises the
// prefixed missing-input error before InternalUpdate runs, so Runs stays 1.
TEST_F(Chain, DestroyedInputClearsConnectorsAndNextUpdateReportsIt) {
    auto source = std::make_unique<TSignal>();
    Analyzer.SetInput(source.get());
    ChartItem->SetInput(source.get());
    Analyzer.Update();
    ASSERT_TRUE(ChartItem->Updated());
    source.reset();
    EXPECT_EQ(Analyzer.Input(), nullptr);
    EXPECT_EQ(ChartItem->Input(), nullptr);
    EXPECT_FALSE(ChartItem->Updated());
    try {
        Analyzer.Update();
        FAIL() << "expected an error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "SpectrumAnalyzerForce: Input = nil!");
    }
    EXPECT_EQ(Analyzer.Runs, 1);
}

// OnGetInput runs before the missing-input check, so a handler may link the input at that point.
TEST_F(Chain, OnGetInputMaySupplyTheInputLate) {
    Analyzer.SetInput(nullptr);
    Analyzer.OnGetInput = [&](TObject*) { Analyzer.SetInput(&Source); };
    EXPECT_EQ(Analyzer.Update(), pipeOK);
    EXPECT_EQ(Analyzer.Runs, 1);
}

// The analyser throws while the consumer pulls it. The message carries only the analyser's name,
// because an error that already has a prefix is not prefixed again by the consumer.
TEST_F(Chain, ErrorsArePrefixedOnceWithTheFailingComponent) {
    TProbe consumer;
    consumer.SetName("Consumer");
    consumer.SetUsesInputs(true);
    consumer.SetInput(&Analyzer);
    Analyzer.Fail = "boom";
    try {
        consumer.Update();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // Raised in the input's Pull: passes the consumer unchanged.
        EXPECT_STREQ(e.what(), "SpectrumAnalyzerForce: boom");
    }
    EXPECT_EQ(consumer.Runs, 0);
    // The failed Execute consumed nothing.
    EXPECT_TRUE(Analyzer.Inputs()->Items(0)->Updated());
}

// Of three connectors only index 1 is empty, and the error names that index.
TEST(AnalysisErrors, MultiChannelReportsTheFirstMissingInput) {
    TSignal a;
    TProbe p;
    p.SetName("P");
    p.SetUsesInputs(true);
    p.SetMultiChannel(true);
    p.Inputs()->SetCount(3);
    p.Inputs()->Items(0)->SetInput(&a);
    p.Inputs()->Items(2)->SetInput(&a);
    try {
        p.Execute();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "P: Inputs[1] = nil!");
    }
}

// A thrown int is not a std::exception, so it passes out unwrapped.
TEST(AnalysisErrors, NonStandardThrownObjectsPassUnchanged) {
    TProbe p;
    p.OnBeforeUpdate = [](TObject*) { throw 42; };
    EXPECT_THROW(p.Update(), int);
}

// Several inputs with different states: what the consumer does.
TEST(PipeStates, CombinationOfInputStates) {
    struct Case {
        TPipeState A, B;
        TPipeState Expected;
        int Runs;
    };
    const Case cases[] = {
        {pipeOK, pipeOK, pipeOK, 1},
        {pipeOK, pipeStream, pipeStream, 0},
        {pipeEnd, pipeStream, pipeEnd, 0},
        {pipeBuffer, pipeOK, pipeOK, 1},
        {pipeBuffer, pipeBuffer, pipeBuffer, 1},
    };
    for (const Case& c : cases) {
        TProbe a, b, consumer;
        a.Result = c.A;
        b.Result = c.B;
        consumer.SetMultiChannel(true);
        consumer.Inputs()->SetCount(2);
        consumer.Inputs()->Items(0)->SetInput(&a);
        consumer.Inputs()->Items(1)->SetInput(&b);
        // Inputs that report pipeStream/pipeEnd never mark their link fresh;
        // mark them so the combination alone decides.
        a.OnAfterUpdate = [&](TObject*) { consumer.Inputs()->Items(0)->SetUpdated(true); };
        b.OnAfterUpdate = [&](TObject*) { consumer.Inputs()->Items(1)->SetUpdated(true); };
        EXPECT_EQ(consumer.Update(), c.Expected) << c.A << "," << c.B;
        EXPECT_EQ(consumer.Runs, c.Runs) << c.A << "," << c.B;
    }
}

// A streaming input makes Update return pipeStream without running and leaves the link not fresh.
TEST(PipeStates, InputStillStreamingMeansNoRecompute) {
    TProbe source, consumer;
    source.Result = pipeStream;
    consumer.SetInput(&source);
    EXPECT_EQ(consumer.Update(), pipeStream);
    EXPECT_EQ(consumer.Runs, 0);
    EXPECT_FALSE(consumer.Inputs()->Items(0)->Updated());
}

// Trace: the first pull runs the source (pending 3→2, still pipeBuffer), and the consumer runs
// with Runs 0, sets pipeStream and so needs more. The second pull runs the source again (pending
// 2→1, still pipeBuffer), and the consumer runs with Runs 1 and sets pipeOK. The source still
// holds a result, so the consumer returns pipeBuffer.
TEST(PipeStates, BufferedInputIsDrainedWhileConsumerNeedsMore) {
    // The source holds three results; the consumer needs two inputs per result.
    TProbe source, consumer;
    int pending = 3;
    source.OnAfterUpdate = [&](TObject*) {
        --pending;
        source.Result = pending > 0 ? pipeBuffer : pipeOK;
    };
    source.Result = pipeBuffer;
    consumer.SetInput(&source);
    consumer.OnBeforeUpdate = [&](TObject*) {
        consumer.Result = consumer.Runs % 2 == 0 ? pipeStream : pipeOK;
    };
    // First pull: source buffered -> consumer runs, needs more, pulls again.
    EXPECT_EQ(consumer.Update(), pipeBuffer);
    EXPECT_EQ(consumer.Runs, 2);
    EXPECT_EQ(source.Runs, 2);
}

// ProcessAll repeats Update until pipeEnd. Runs 1 to 3 return pipeOK, and the handler switches to
// pipeEnd when Runs is 3, so the fourth run ends the loop. No notification is sent during the
// loop, and the suspend flag is back to false afterwards.
TEST(PipeStates, ProcessAllRunsUntilEndWithNotificationsSuspended) {
    TProbe p;
    int notified = 0;
    p.OnNotifyUpdate = [&](TObject*) { ++notified; };
    p.OnBeforeUpdate = [&](TObject*) {
        if (p.Runs == 3) p.Result = pipeEnd; // the fourth run ends
    };
    p.ProcessAll();
    EXPECT_EQ(p.Runs, 4);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(p.SuspendNotifyUpdate());
}

} // namespace
