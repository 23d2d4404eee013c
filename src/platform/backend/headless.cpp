// The headless backend: frames kept in memory, input from a scenario or a
// test, a clock that moves only with the input so runs repeat exactly.
#include "platform/backend/headless.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/backend/testing.h"
#include "platform/gdi/screen.h"
#include "platform/testing.h"
#include "platform/window/core.h"
#include "platform/window/utf8.h"

namespace {

// Each event taken from the queue moves the clock 20 ticks and each scenario command moves it
// 1000. For example, a tap command costs 1000 + 20 + 20 = 1040 ticks once both of its events are
// read.
constexpr uint32_t kEventTicks = 20;
constexpr uint32_t kCommandTicks = 1000;
// Wait calls the idle callback at most this many times. After that, idle input counts as over even
// if the callback keeps returning true.
constexpr int kMaxIdleCalls = 100000;

// Progress through one scenario. next is the index of the command to run next. boxesSeen counts
// the message box records already used up, so an expect messagebox only matches boxes shown after
// the last match. failed stops Wait from running any more commands.
struct Run {
  Scenario scenario;
  size_t next = 0;
  size_t boxesSeen = 0;
  bool failed = false;
};

// The backend's single state, reached through TheHeadless. pending is filled by the Push helpers
// and drained by Pop, ticks is the only clock, and frame holds a copy of the last presented
// screen.
struct Headless {
  std::deque<InputEvent> pending;
  std::unique_ptr<Run> run;
  std::vector<std::string> errors;
  std::function<bool()> idle;
  int idleCalls = 0;
  bool idleEnded = false;
  uint32_t ticks = 0;
  std::vector<uint32_t> frame;
  uint64_t presents = 0;
  std::string exitShot;
  bool exitShotTaken = false;
  bool focus = true;
  int raises = 0;
};

// Wakes come from any thread.
struct Waker {
  std::mutex mutex;
  std::condition_variable changed;
  bool woken = false;
};

// Made with new and never freed, so it stays valid whatever order static objects are destroyed in
// at exit.
Waker& TheWaker() {
  static Waker* w = new Waker;
  return *w;
}

// Reads and clears the flag under the lock, so each wake is taken by one caller only.
bool TakeWake() {
  Waker& w = TheWaker();
  std::lock_guard<std::mutex> lock(w.mutex);
  bool was = w.woken;
  w.woken = false;
  return was;
}

Headless& TheHeadless() {
  static Headless* h = new Headless;
  return *h;
}

// Needs a run in place, since it reads h.run. The message reads "file:line: why". Marking the run
// failed ends the command loop in Wait and makes HeadlessFinish return false.
void Fail(const ScenarioCommand& c, const std::string& why) {
  Headless& h = TheHeadless();
  std::string message = ShownOnTerminal(h.run->scenario.file, 4096) + ":" + std::to_string(c.line) + ": " + why;
  std::fprintf(stderr, "%s\n", message.c_str());
  h.errors.push_back(message);
  h.run->failed = true;
}

void Push(InputEvent::Kind kind, int x, int y, UINT key = 0, WCHAR unit = 0) {
  TheHeadless().pending.push_back(InputEvent{kind, x, y, key, unit});
}

// Modifiers go down in order and come up in reverse around the key. For example, CTRL+SHIFT+A
// gives Ctrl down, Shift down, A down, A up, Shift up, Ctrl up.
void PushKey(UINT key, const std::vector<UINT>& modifiers) {
  for (UINT m : modifiers) Push(InputEvent::kKeyDown, 0, 0, m);
  Push(InputEvent::kKeyDown, 0, 0, key);
  Push(InputEvent::kKeyUp, 0, 0, key);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) Push(InputEvent::kKeyUp, 0, 0, *it);
}

// Windows being destroyed or not shown never match. With either set, the one text may match the
// class or the title. Otherwise each side must match unless it is marked any, so "Edit|" matches
// any shown window of class Edit.
bool WindowShown(const ScenarioCommand& c) {
  for (const auto& [n, w] : win::TheCore().windows) {
    if (w->destroying || !win::Shown(*w)) continue;
    bool cls = w->cls->name == c.className, title = w->text == c.text;
    if (c.either ? (cls || title) : ((c.anyClass || cls) && (c.anyTitle || title))) return true;
  }
  return false;
}

// A relative path is taken from the scenario file's folder, not from the working directory.
// Absolute paths, and scenarios with no folder, keep the path unchanged.
std::string Resolve(const std::string& folder, const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_absolute() || folder.empty()) return path;
  return (std::filesystem::path(folder) / p).string();
}

// One command; its input goes to the pending queue.
void Execute(const ScenarioCommand& c) {
  Headless& h = TheHeadless();
  Run& run = *h.run;
  // The clock moves before the command's input, even for commands that push nothing, such as idle
  // and the checks.
  h.ticks += kCommandTicks;
  switch (c.kind) {
    case ScenarioCommand::kTap:
      Push(InputEvent::kPress, c.x, c.y);
      Push(InputEvent::kRelease, c.x, c.y);
      break;
    case ScenarioCommand::kPress: Push(InputEvent::kPress, c.x, c.y); break;
    case ScenarioCommand::kMove: Push(InputEvent::kMove, c.x, c.y); break;
    case ScenarioCommand::kRelease: Push(InputEvent::kRelease, c.x, c.y); break;
    case ScenarioCommand::kKey: PushKey(c.key, c.modifiers); break;
    case ScenarioCommand::kChar:
      for (char16_t u : c.text) Push(InputEvent::kChar, 0, 0, 0, u);
      break;
    case ScenarioCommand::kCommand: Push(InputEvent::kCommand, 0, 0, c.key); break;
    case ScenarioCommand::kIdle: break;
    case ScenarioCommand::kScreenshot: {
      std::string error;
      if (!TestSaveScreen(Resolve(run.scenario.folder, c.path), &error)) Fail(c, ShownOnTerminal(error, 4096));
      break;
    }
    case ScenarioCommand::kExpectWindow:
      if (!WindowShown(c)) {
        std::string what = c.either ? Utf16ToUtf8(c.text) : Utf16ToUtf8(c.className) + "|" + Utf16ToUtf8(c.text);
        Fail(c, "no window " + ShownOnTerminal(what) + " is shown");
      }
      break;
    case ScenarioCommand::kExpectMessageBox: {
      const std::vector<MessageBoxRecord>& boxes = TestMessageBoxes();
      // The clamp keeps the search start inside the list even if it now holds fewer records than
      // were counted.
      run.boxesSeen = std::min(run.boxesSeen, boxes.size());
      // Searches forward from the first unused record for the exact text. A match uses that record
      // up, so two expect lines with the same text need two boxes.
      size_t i = run.boxesSeen;
      while (i < boxes.size() && boxes[i].text != c.text) ++i;
      if (i == boxes.size()) Fail(c, "no message box \"" + ShownOnTerminal(Utf16ToUtf8(c.text)) + "\" was shown");
      else run.boxesSeen = i + 1;
      break;
    }
    case ScenarioCommand::kAnswer: TestQueueMessageBoxAnswer(static_cast<int>(c.key)); break;
  }
}

// Saves at most once per path that is set. A failure is kept in errors, so HeadlessFinish reports
// it.
void TakeExitScreenshot() {
  Headless& h = TheHeadless();
  if (h.exitShot.empty() || h.exitShotTaken) return;
  h.exitShotTaken = true;
  std::string error;
  if (!TestSaveScreen(h.exitShot, &error)) {
    std::fprintf(stderr, "%s\n", ShownOnTerminal(error, 4096).c_str());
    h.errors.push_back(error);
  }
}

bool Pop(InputEvent* event) {
  Headless& h = TheHeadless();
  if (h.pending.empty()) return false;
  *event = h.pending.front();
  h.pending.pop_front();
  h.ticks += kEventTicks;
  return true;
}

// The order matters. A pending wake returns kTimeout before any event is read. Queued events come
// next. A zero timeout only polls and never runs scenario commands. Otherwise commands run one
// after another until one queues input, so checks and screenshots between inputs run back to back.
// When commands are used up or one has failed, the idle callback gets its turn. After that the run
// ends.
InputWait Wait(InputEvent* event, int64_t timeoutMs) {
  Headless& h = TheHeadless();
  if (TakeWake()) return InputWait::kTimeout;
  if (Pop(event)) return InputWait::kEvent;
  if (timeoutMs == 0) return InputWait::kTimeout;
  while (h.run != nullptr && !h.run->failed && h.run->next < h.run->scenario.commands.size()) {
    Execute(h.run->scenario.commands[h.run->next++]);
    if (Pop(event)) return InputWait::kEvent;
  }
  if (h.idle && !h.idleEnded) {
    // A callback that returns true but queues nothing gives kTimeout, so the caller waits again.
    // Returning false, or passing the cap, ends idle input for good.
    if (++h.idleCalls <= kMaxIdleCalls && h.idle()) return Pop(event) ? InputWait::kEvent : InputWait::kTimeout;
    h.idleEnded = true;
    if (Pop(event)) return InputWait::kEvent;
  }
  // The exit screenshot shows the screen as it stands when input runs out.
  TakeExitScreenshot();
  return InputWait::kEnded;
}

void Present() {
  Headless& h = TheHeadless();
  // Copies the whole screen, width times height pixels, from ScreenPixels.
  h.frame.assign(ScreenPixels(), ScreenPixels() + static_cast<size_t>(ScreenWidth()) * ScreenHeight());
  ++h.presents;
  // Start-up benchmarks time a process up to its first frame.
  if (h.presents == 1 && std::getenv("LUMORA_EXIT_AT_FIRST_PRESENT") != nullptr) std::_Exit(0);
}

uint32_t Ticks() { return TheHeadless().ticks; }
// Always noon, 12 * 60 = 720 minutes, so runs repeat exactly.
int MinuteOfDay() { return 12 * 60; }
bool Open(std::string*) { return true; }
void Close() {}
bool HasFocus() { return TheHeadless().focus; }

// Takes the focus back and counts the call, which TestHeadlessRaises reports.
void Raise() {
  Headless& h = TheHeadless();
  h.focus = true;
  ++h.raises;
}

// Sets the flag under the lock and notifies after releasing it. Both Wait, through TakeWake, and
// TestWaitForWake consume the flag.
void Wake() {
  Waker& w = TheWaker();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.woken = true;
  }
  w.changed.notify_all();
}

}  // namespace

const Backend& HeadlessBackend() {
  static const Backend backend{"headless", Open, Close, Present, Wait, Wake, nullptr, nullptr,
                               HasFocus, Raise, Ticks, MinuteOfDay, nullptr};
  return backend;
}

// Replaces any earlier run. boxesSeen starts at the current record count, so boxes shown before
// the scenario began cannot satisfy its expect lines.
void HeadlessUseScenario(Scenario scenario) {
  Headless& h = TheHeadless();
  h.run = std::make_unique<Run>();
  h.run->scenario = std::move(scenario);
  h.run->boxesSeen = TestMessageBoxes().size();
}

// Clearing the taken flag lets a new path be saved even after an earlier shot was taken.
void HeadlessScreenshotAtExit(const std::string& path) {
  TheHeadless().exitShot = path;
  TheHeadless().exitShotTaken = false;
}

// Returns true only when no scenario or screenshot error was recorded.
bool HeadlessFinish() {
  Headless& h = TheHeadless();
  if (!h.exitShotTaken) {
    // A program that never waited for input has not been painted yet.
    std::vector<HWND> tops = win::TheCore().topLevels;
    for (HWND t : tops) UpdateWindow(t);
  }
  TakeExitScreenshot();
  // Only the first command left unrun is reported.
  if (h.run != nullptr && !h.run->failed && h.run->next < h.run->scenario.commands.size()) {
    const ScenarioCommand& c = h.run->scenario.commands[h.run->next];
    Fail(c, "the program ended before this command");
  }
  return h.errors.empty();
}

// A new callback gets a fresh call count and can run again after an earlier one ended.
void TestSetIdleCallback(std::function<bool()> callback) {
  Headless& h = TheHeadless();
  h.idle = std::move(callback);
  h.idleCalls = 0;
  h.idleEnded = false;
}

void TestInjectInput(const InputEvent& event) { TheHeadless().pending.push_back(event); }

void TestTap(int x, int y) {
  Push(InputEvent::kPress, x, y);
  Push(InputEvent::kRelease, x, y);
}

bool TestKey(const std::string& name) {
  UINT key = 0;
  std::vector<UINT> modifiers;
  if (!ParseKeyName(name, &key, &modifiers)) return false;
  PushKey(key, modifiers);
  return true;
}

void TestType(const std::u16string& text) {
  for (char16_t u : text) Push(InputEvent::kChar, 0, 0, 0, u);
}

void TestCommand(UINT id) { Push(InputEvent::kCommand, 0, 0, id); }

void TestWheel(int x, int y, int turn) {
  InputEvent e{InputEvent::kWheel, x, y, 0, 0};
  e.wheel = turn;
  TestInjectInput(e);
}

// On parse errors the current run is left as it was.
bool TestUseScenario(const std::string& text, const std::string& file, std::vector<std::string>* errors) {
  Scenario s;
  if (!ParseScenario(text, file, &s, errors)) return false;
  HeadlessUseScenario(std::move(s));
  return true;
}

const std::vector<std::string>& TestScenarioErrors() { return TheHeadless().errors; }
const std::vector<uint32_t>& TestPresentedFrame() { return TheHeadless().frame; }
uint64_t TestPresentCount() { return TheHeadless().presents; }

void TestSetHeadlessFocus(bool focus) { TheHeadless().focus = focus; }
int TestHeadlessRaises() { return TheHeadless().raises; }

// A negative timeout waits without limit. The wake is consumed here, so a later Wait does not see
// it.
bool TestWaitForWake(int64_t timeoutMs) {
  Waker& w = TheWaker();
  std::unique_lock<std::mutex> lock(w.mutex);
  auto woken = [&w] { return w.woken; };
  if (timeoutMs < 0) w.changed.wait(lock, woken);
  else w.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
  bool was = w.woken;
  w.woken = false;
  return was;
}

void TestResetHeadless() {
  // The Waker lives apart from Headless, so a pending wake has to be cleared on its own.
  TheHeadless() = Headless{};
  TakeWake();
}
