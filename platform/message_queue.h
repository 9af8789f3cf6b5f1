// The user-interface thread's message queue: one per process, kept in the platform runtime
// so the program and every plug-in post into the same queue.
//
// This is the queue's thread half, which needs no display and no GUI toolkit: messages
// posted to the thread without a window, the quit request, and the reads the main loop
// makes (peek with or without removing, a blocking get). Batch runs use only this half.
// The GUI backend adds window posts and the toolkit's events as further producers; they
// enter the queue through `PostQueuedMessage` with the window handle filled in, so the
// main loop reads both kinds in the one order in which they were posted.
//
// Any thread may post; only the user-interface thread reads.
//
// Order of reading: posted messages first, in the order they were posted; the quit request
// of `PostQuitMessage` only once no posted message waits (a posted WM_QUIT, in contrast,
// stands in line like any other message).
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Flags of PeekMessage.
constexpr unsigned PM_NOREMOVE = 0x0000;
constexpr unsigned PM_REMOVE = 0x0001;

// Appends a message as it stands (the GUI backend's window posts come through here).
// `time` and `pt` are kept as given.
void PostQueuedMessage(const MSG& msg);

// Posts a message to the user-interface thread without a window (hwnd null), stamped with
// the millisecond clock. Always succeeds.
bool PostThreadMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam);

// Asks the message loop to end: once no posted message waits, the reads return WM_QUIT
// with wParam = exitCode. A second request before the first is read replaces its code.
void PostQuitMessage(int exitCode);

// Copies the next message into `msg` and answers true, or answers false when none waits.
// With PM_REMOVE the message (or the quit request) is taken out of the queue.
bool PeekMessage(MSG& msg, unsigned removeFlags);

// Takes the first message that has a window out of the queue, passing over messages to
// the thread, which keep their place; false when no window message waits. Modal loops
// read this way.
bool TakeWindowMessage(MSG& msg);

// Takes the next message out of the queue, waiting for one when none waits. Answers false
// when the message is WM_QUIT (posted or requested), true for every other message.
bool GetMessage(MSG& msg);
