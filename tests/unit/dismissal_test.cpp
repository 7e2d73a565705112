/*
 * Checks when mouse movement ends the show and which system calls are made on ending it, in which
 * order. MovementRule is fed positions one by one and remembers one between calls, so the order of
 * the moves in a case matters. EndShow and ShowCursorAgain run against a fake system that logs its
 * calls as text, and they update the caller's optional cursor count, which carries over to the
 * next attempt.
 */
#include "show/dismissal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorvane;

namespace {

struct Move { float x, y; bool ends; };

// In the fourth case (150, 100) shares a coordinate with the recorded (100, 100) and stays. Had it
// replaced the record, (100, 150) would differ in both coordinates and end the show one move
// early.
TEST(Dismissal, MovementEndsOnlyOnceBothRowAndColumnAreLeft) {
  struct Case { const char* name; std::vector<Move> moves; };
  const Case cases[] = {
      {"first movement only records", {{100, 100, false}}},
      {"same row stays, then both differ", {{100, 100, false}, {150, 100, false}, {150, 120, true}}},
      {"same column stays", {{100, 100, false}, {100, 300, false}, {100.5f, 300, true}}},
      {"the record is not updated by movements that stay",
       {{100, 100, false}, {150, 100, false}, {100, 150, false}, {101, 101, true}}},
      {"no movement at all", {{7, 7, false}, {7, 7, false}}},
  };
  for (const auto& c : cases) {
    MovementRule rule(true);
    for (size_t i = 0; i < c.moves.size(); ++i)
      EXPECT_EQ(rule.OnMove(c.moves[i].x, c.moves[i].y), c.moves[i].ends) << c.name << ", move " << i;
  }
}

TEST(Dismissal, WithoutASwitchMovementNeverEnds) {
  MovementRule rule(false);
  // From the second value on both coordinates differ, so a rule built with true would end here.
  for (float v : {0.f, 100.f, 350.f, 1023.f}) EXPECT_FALSE(rule.OnMove(v, v));
}

TEST(Dismissal, AfterARefusedEndTheNextMovementOnlyRecords) {
  MovementRule rule(true);
  EXPECT_FALSE(rule.OnMove(100, 100));
  EXPECT_TRUE(rule.OnMove(150, 120));
  // Without this call (300, 300) would differ from (100, 100) in both coordinates and end at once.
  rule.Forget();
  EXPECT_FALSE(rule.OnMove(300, 300));  // recorded anew
  // Still compared with (300, 300): if this move became the record, (10, 10) would share its y and
  // not end.
  EXPECT_FALSE(rule.OnMove(300, 10));
  EXPECT_TRUE(rule.OnMove(10, 10));
}

class RecordingSystem : public SaverProtocol {
 public:
  explicit RecordingSystem(int32_t displayCount, bool passwordPasses)
      : count_(displayCount), passes_(passwordPasses) {}
  int32_t ShowCursor(int32_t flag) override {
    // Any nonzero flag counts as show, so passing -1 raises the count just as 1 would.
    count_ += flag ? 1 : -1;
    log.push_back("ShowCursor(" + std::to_string(flag) + ")=" + std::to_string(count_));
    return count_;
  }
  bool VerifyPassword() override {
    log.push_back(passes_ ? "Verify=pass" : "Verify=refuse");
    return passes_;
  }
  void SetSaverRunning(int16_t flag) override { log.push_back("SaverRunning(" + std::to_string(flag) + ")"); }
  void SetScreenSaveActive() override { log.push_back("SaveActive"); }
  void Refuse() { passes_ = false; }
  void Accept() { passes_ = true; }

  std::vector<std::string> log;

 private:
  int32_t count_;
  bool passes_;
};

TEST(Dismissal, EndShowFollowsTheProtocolOfEachFamily) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* name;
    bool saverSwitch, nt, passes;
    EndShowOutcome outcome;
    // Empty where start-up left the cursor alone; the log must then hold no ShowCursor call.
    std::optional<int32_t> cursorAfter;
    Log log;
  };
  const Case cases[] = {
      {"NT with /s", true, true, true, EndShowOutcome::Ends, 0,
       {"SaverRunning(-1)", "ShowCursor(-1)=0", "SaveActive"}},
      {"9x with /s, password passes", true, false, true, EndShowOutcome::Ends, 0,
       {"ShowCursor(-1)=0", "Verify=pass", "SaverRunning(-1)", "SaveActive"}},
      {"9x with /s, password refused", true, false, false, EndShowOutcome::GoesOn, -1,
       {"ShowCursor(-1)=0", "Verify=refuse", "ShowCursor(0)=-1"}},
      {"NT, empty command line", false, true, true, EndShowOutcome::Ends, std::nullopt, {"SaveActive"}},
      {"9x, empty command line: no password", false, false, false, EndShowOutcome::Ends, std::nullopt,
       {"SaveActive"}},
  };
  for (const auto& c : cases) {
    RecordingSystem os(c.saverSwitch ? -1 : 0, c.passes);
    std::optional<int32_t> cursor;
    if (c.saverSwitch) cursor = -1;  // start-up hid it from 0
    EXPECT_EQ(EndShow(c.saverSwitch, c.nt, cursor, os), c.outcome) << c.name;
    EXPECT_EQ(cursor, c.cursorAfter) << c.name;
    EXPECT_EQ(os.log, c.log) << c.name;
  }
}

// Each refused attempt takes the count from -1 to 0 and back to -1, so refusals do not add up and
// the accepted attempt ends at 0.
TEST(Dismissal, ARefusalThenAnAcceptanceLeavesTheCursorShownOnce) {
  RecordingSystem os(-1, false);
  std::optional<int32_t> cursor = -1;
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::GoesOn);
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::GoesOn);
  os.Accept();
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::Ends);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(os.log.back(), "SaveActive");
}

TEST(Dismissal, ShowingAgainPassesTheLastCountAsTheFlag) {
  RecordingSystem os(-1, true);
  std::optional<int32_t> never;
  ShowCursorAgain(never, os);
  EXPECT_TRUE(os.log.empty());

  std::optional<int32_t> hidden = -1;
  ShowCursorAgain(hidden, os);
  EXPECT_EQ(os.log, (std::vector<std::string>{"ShowCursor(-1)=0"}));
  EXPECT_EQ(hidden, 0);
}

}  // namespace
