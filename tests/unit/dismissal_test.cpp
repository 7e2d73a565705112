/*
 * Pins down when a pointer movement ends the show, and which system calls ending it makes and in
 * what order. The movement tests hand MovementRule their own times and their own answer about the
 * monitors, so no real clock, pointer or display is involved. A movement goes in through OnMove,
 * and EndDue later says whether it ends the show. The EndShow and ShowCursorAgain tests run
 * against a recording fake and compare its log, so an extra, missing or reordered call fails them.
 */
#include "show/dismissal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorvane;

namespace {

// The position of one movement, and whether the show is expected to end on it.
struct Move { float x, y; bool ends; };

// A pointer that moves once the last movement has had its moment.
struct Pointer {
  explicit Pointer(bool endsOnMovement) : rule(endsOnMovement) {}
  // True when the movement ends the show; differ: what the measurement of the
  // monitors would say, should it be asked (asked counts the asks).
  bool Move(float x, float y, bool differ = false) {
    // The clock advances by exactly the settling time between the two calls, so EndDue is asked at
    // the first millisecond at which a held movement may end the show. The advanced time is also
    // the time of the next movement.
    rule.OnMove(x, y, now);
    now += kMoveSettleMilliseconds;
    // The comma expression counts the ask and then yields differ, so asked grows only when the
    // rule really calls the measurement.
    return rule.EndDue(now, [&] { return ++asked, differ; });
  }
  MovementRule rule;
  int64_t now = 1000;
  int asked = 0;
};

TEST(Dismissal, MovementEndsOnlyOnceBothRowAndColumnAreLeft) {
  struct Case { const char* name; std::vector<Move> moves; };
  // Positions are compared with the recorded one, not the previous one. In the fourth case (100,
  // 150) differs from (150, 100) in both values, but shares x = 100 with the record (100, 100), so
  // the show stays. There is no tolerance: in the third case x = 100.5 against 100 is enough once
  // y differs too.
  const Case cases[] = {
      {"first movement only records", {{100, 100, false}}},
      {"same row stays, then both differ", {{100, 100, false}, {150, 100, false}, {150, 120, true}}},
      {"same column stays", {{100, 100, false}, {100, 300, false}, {100.5f, 300, true}}},
      {"the record is not updated by movements that stay",
       {{100, 100, false}, {150, 100, false}, {100, 150, false}, {101, 101, true}}},
      {"no movement at all", {{7, 7, false}, {7, 7, false}}},
  };
  for (const auto& c : cases) {
    Pointer pointer(true);
    for (size_t i = 0; i < c.moves.size(); ++i)
      EXPECT_EQ(pointer.Move(c.moves[i].x, c.moves[i].y), c.moves[i].ends) << c.name << ", move " << i;
  }
}

TEST(Dismissal, WithoutASwitchMovementNeverEnds) {
  Pointer pointer(false);
  for (float v : {0.f, 100.f, 350.f, 1023.f}) EXPECT_FALSE(pointer.Move(v, v));
  pointer.rule.MonitorsChanging();
  EXPECT_FALSE(pointer.Move(800, 300, true));
  pointer.rule.MonitorsTaken();
  EXPECT_FALSE(pointer.Move(5, 5));
  // Not even the movement for which the monitors would have differed led to a measurement.
  EXPECT_EQ(pointer.asked, 0);
}

TEST(Dismissal, AfterARefusedEndTheNextMovementOnlyRecords) {
  Pointer pointer(true);
  EXPECT_FALSE(pointer.Move(100, 100));
  EXPECT_TRUE(pointer.Move(150, 120));
  // Drops the reference (100, 100). If it were kept, (300, 300) would differ from it in both
  // values and end the show at once.
  pointer.rule.Forget();
  EXPECT_FALSE(pointer.Move(300, 300));  // recorded anew
  EXPECT_FALSE(pointer.Move(300, 10));
  EXPECT_TRUE(pointer.Move(10, 10));
}

// A step of the pointer and the monitors: a movement (with what the monitors'
// measurement would say, should it be asked), or a change of the monitors seen
// or taken up, or a refused end.
struct Step {
  enum Kind { Moves, Changing, Taken, Refused } kind;
  float x = 0, y = 0;
  bool ends = false;
  bool asks = false;            // the monitors are measured for this movement
  bool monitorsDiffer = false;  // the answer when asked
};
// The arguments fill Step in the order its fields are declared, so reordering those fields means
// changing this too.
Step At(float x, float y, bool ends = false, bool asks = false, bool differ = false) {
  return Step{Step::Moves, x, y, ends, asks, differ};
}
constexpr Step kChanging{Step::Changing}, kTaken{Step::Taken}, kRefused{Step::Refused};

TEST(Dismissal, AChangeOfTheMonitorsRebasesThePointerUntilTakenUp) {
  struct Case { const char* name; std::vector<Step> steps; };
  // In the first case (1041, 301) leaves (1040, 300) in both values, yet neither ends nor asks,
  // because the change is pending. After kTaken, (1040, 300) is recorded afresh, and (1100, 450)
  // is then measured and ends the show.
  const Case cases[] = {
      {"a jump after a told change only records, until taken up",
       {At(240, 400), kChanging, At(1040, 300), At(1041, 301), kTaken, At(1040, 300), At(1100, 450, true, true)}},
      {"a jump with no word yet: the monitors are asked, and they changed",
       {At(224, 768), At(-1, 599, false, true, true), At(0, 598), kTaken, At(1040, 300), At(1100, 450, true, true)}},
      {"a real movement: the monitors are asked and still the same", {At(240, 400), At(300, 450, true, true)}},
      {"the monitors are not asked for movements that do not end", {At(240, 400), At(240, 900), At(700, 400)}},
      {"a change taken up before any movement: the next position records",
       {kChanging, kTaken, At(10, 10), At(11, 11, true, true)}},
      {"a change found by measurement stays pending until taken up",
       {At(0, 0), At(5, 5, false, true, true), At(900, 900), At(1, 700), kTaken, At(2, 2), At(3, 3, true, true)}},
      {"a refusal during a change still records",
       {At(0, 0), kChanging, kRefused, At(50, 50), At(60, 60), kTaken, At(60, 60), At(61, 61, true, true)}},
  };
  for (const auto& c : cases) {
    Pointer pointer(true);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.kind) {
        // Here continue goes on to the next step, as only a movement has an answer to check; the
        // break below leaves just the switch.
        case Step::Changing: pointer.rule.MonitorsChanging(); continue;
        case Step::Taken: pointer.rule.MonitorsTaken(); continue;
        case Step::Refused: pointer.rule.Forget(); continue;
        case Step::Moves: break;
      }
      // The counter runs on through the whole case, so the asks of one movement are the difference
      // around it.
      const int asked = pointer.asked;
      EXPECT_EQ(pointer.Move(s.x, s.y, s.monitorsDiffer), s.ends) << c.name << ", step " << i;
      EXPECT_EQ(pointer.asked - asked, s.asks ? 1 : 0) << c.name << ", step " << i << ": the monitors asked";
    }
  }
}

TEST(Dismissal, AMovementThatWouldEndIsHeldAMomentForWordOfAChange) {
  // The measurement reports no change throughout, so only MonitorsChanging can stop a held
  // movement here.
  const auto same = [] { return false; };
  {
    SCOPED_TRACE("the change is told while the movement is held: the show goes on");
    MovementRule rule(true);
    rule.OnMove(224, 768, 0);
    rule.OnMove(-1, 599, 10);
    EXPECT_FALSE(rule.EndDue(10 + kMoveSettleMilliseconds - 1, same)) << "ended before its moment";
    EXPECT_TRUE(rule.Held());
    // Word of a change drops the held movement altogether, so it does not end the show later
    // either.
    rule.MonitorsChanging();
    EXPECT_FALSE(rule.Held());
    EXPECT_FALSE(rule.EndDue(10'000, same));
    rule.OnMove(0, 0, 10'000);  // recorded, as the change is pending
    rule.MonitorsTaken();
    rule.OnMove(3, 3, 10'100);  // the new reference
    rule.OnMove(50, 60, 10'200);
    EXPECT_TRUE(rule.EndDue(10'200 + kMoveSettleMilliseconds, same)) << "a real movement after the change";
  }
  {
    SCOPED_TRACE("movements while one is held do not lengthen the wait");
    MovementRule rule(true);
    rule.OnMove(1, 1, 0);
    rule.OnMove(2, 2, 100);
    // The wait counts from the movement at 100. Restarted by this one, it would run until 99 + 2 *
    // kMoveSettleMilliseconds.
    rule.OnMove(3, 3, 100 + kMoveSettleMilliseconds - 1);
    EXPECT_TRUE(rule.EndDue(100 + kMoveSettleMilliseconds, same));
  }
  {
    SCOPED_TRACE("a clock that runs backwards starts the wait again");
    MovementRule rule(true);
    rule.OnMove(1, 1, 5000);
    rule.OnMove(2, 2, 5000);
    // Being asked at 100 about a movement held since 5000 makes 100 the new start of the wait;
    // otherwise the show could not end before 5000 + kMoveSettleMilliseconds.
    EXPECT_FALSE(rule.EndDue(100, same));
    EXPECT_FALSE(rule.EndDue(100 + kMoveSettleMilliseconds - 1, same));
    EXPECT_TRUE(rule.EndDue(100 + kMoveSettleMilliseconds, same));
  }
}

class RecordingSystem : public SaverProtocol {
 public:
  explicit RecordingSystem(int32_t displayCount, bool passwordPasses)
      : count_(displayCount), passes_(passwordPasses) {}
  int32_t ShowCursor(int32_t flag) override {
    // Any nonzero flag raises the count, so -1 shows the cursor just as 1 would; only 0 lowers it.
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
    // Empty when the show never touched the cursor, and it must then stay empty.
    std::optional<int32_t> cursorAfter;
    Log log;
  };
  // With the switch, the 9x rows show the cursor before asking for the password, and a refusal
  // hides it again, taking the count from 0 back to -1 without announcing an end. The NT row asks
  // for no password. Without the switch the password is not asked for either, so passes = false
  // still ends the show.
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
    // The fake's count has to start where the cursor variable says it is, or the logged counts
    // would not match.
    RecordingSystem os(c.saverSwitch ? -1 : 0, c.passes);
    std::optional<int32_t> cursor;
    if (c.saverSwitch) cursor = -1;  // start-up hid it from 0
    EXPECT_EQ(EndShow(c.saverSwitch, c.nt, cursor, os), c.outcome) << c.name;
    EXPECT_EQ(cursor, c.cursorAfter) << c.name;
    EXPECT_EQ(os.log, c.log) << c.name;
  }
}

TEST(Dismissal, ARefusalThenAnAcceptanceLeavesTheCursorShownOnce) {
  RecordingSystem os(-1, false);
  std::optional<int32_t> cursor = -1;
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::GoesOn);
  // Each refusal takes the count from -1 to 0 and back to -1, so repeated refusals do not add up
  // and the acceptance ends at 0.
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::GoesOn);
  os.Accept();
  EXPECT_EQ(EndShow(true, false, cursor, os), EndShowOutcome::Ends);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(os.log.back(), "SaveActive");
}

TEST(Dismissal, ShowingAgainPassesTheLastCountAsTheFlag) {
  RecordingSystem os(-1, true);
  std::optional<int32_t> never;
  // With no count recorded, nothing was hidden, so no call may be made.
  ShowCursorAgain(never, os);
  EXPECT_TRUE(os.log.empty());

  std::optional<int32_t> hidden = -1;
  // The stored -1 is itself the flag; being nonzero it raises the count to 0, which is then stored
  // in its place.
  ShowCursorAgain(hidden, os);
  EXPECT_EQ(os.log, (std::vector<std::string>{"ShowCursor(-1)=0"}));
  EXPECT_EQ(hidden, 0);
}

}  // namespace
