#pragma once
// Trigger settings of the recorder's triggered capture.

// trNone: no trigger, every capture call copies the latest frames;
// trSingle: one capture, then wait for ResetTrigger; trAuto: capture again
// at every later trigger event.
enum TTrigger { trNone, trSingle, trAuto };
// The event searched for on the trigger channel.
enum TTriggerMode { trCrossing, trAboveBelow, trPeak };
// Where the block lies relative to the trigger frame.
enum TTriggerPosition { tpAfter, tpBefore, tpCenter, tpUser };
// Channel index from 0. Any channel of a recording, up to
// TAudioSignal::MaxTriggerChannels, can trigger (TSignalIn::SetTriggerInput);
// the first six have names.
// (A fixed underlying type: an index beyond the names is still a value.)
enum TChannel : int { chLeft, chRight, chThird, chFourth, chFifth, chSixth };
