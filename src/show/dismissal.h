#pragma once
// When the show ends, and what it tells the operating system as it does.
// Plain decisions; the show window feeds them its input and supplies the calls.
#include <cstdint>
#include <optional>

namespace sorvane {

// The MouseMove rule. Without a switch (an empty command line) movement never
// ends the show. Otherwise the first movement only records where the pointer is,
// and a later one ends the show only when it leaves both the recorded row and
// the recorded column.
//
// A change of the monitors can move the pointer's coordinates without the
// user's hand (the virtual screen's corner moves; the system may put the
// pointer back on a monitor): from the moment the change is seen until the
// show has taken it up, each position is only recorded, and once it is taken
// up the next one is. The move may come before any word of the change (the
// message comes later, or never: Wine sends none for a change made outside
// it), so a movement that would end the show is held a moment, and ends it
// only if no change was seen meanwhile and the monitors are still those the
// show stands on.
constexpr int64_t kMoveSettleMilliseconds = 250;

class MovementRule {
 public:
  explicit MovementRule(bool endsOnMovement) noexcept : endsOnMovement_(endsOnMovement) {}

  // A movement at now (milliseconds); one that would end the show is held.
  void OnMove(float x, float y, int64_t now) noexcept;

  // True when a held movement ends the show now. monitorsChanged() is asked
  // only then: true when the monitors are no longer those the show stands on
  // (the change is then pending, and the movement dropped).
  template <class MonitorsChanged>
  bool EndDue(int64_t now, MonitorsChanged&& monitorsChanged) {
    if (!held_) return false;
    // A clock that seems to run backwards starts the wait again.
    if (now < heldSince_) heldSince_ = now;
    if (now - heldSince_ < kMoveSettleMilliseconds) return false;
    held_ = false;
    if (!monitorsChanged()) return true;
    MonitorsChanging();
    return false;
  }
  bool Held() const noexcept { return held_; }

  // The end was asked for and refused (a failed password check): the next
  // movement only records again.
  void Forget() noexcept {
    recorded_ = false;
    held_ = false;
  }

  // A change of the monitors was seen and is not yet taken up.
  void MonitorsChanging() noexcept {
    changing_ = true;
    Forget();
  }
  // The show stands on the monitors as they are now (the change taken up, or
  // none after all): the next position is the reference.
  void MonitorsTaken() noexcept {
    changing_ = false;
    Forget();
  }
  bool Changing() const noexcept { return changing_; }

 private:
  bool endsOnMovement_;
  bool recorded_ = false;
  bool changing_ = false;
  bool held_ = false;
  float recordedX_ = 0, recordedY_ = 0;
  int64_t heldSince_ = 0;
};

// The operating system's side of leaving a show.
class SaverProtocol {
 public:
  virtual ~SaverProtocol() = default;
  virtual int32_t ShowCursor(int32_t flag) = 0;  // returns the new display count
  virtual bool VerifyPassword() = 0;             // false also when no verifier can be called
  virtual void SetSaverRunning(int16_t flag) = 0;
  virtual void SetScreenSaveActive() = 0;
};

enum class [[nodiscard]] EndShowOutcome { Ends, GoesOn };

// Runs the protocol for leaving the show. saverSwitch: started with "S"; the
// cursor count is the value ShowCursor last returned, or empty while start-up
// never hid the cursor. On GoesOn the show continues with the cursor hidden again.
EndShowOutcome EndShow(bool saverSwitch, bool windowsNT, std::optional<int32_t>& cursorCount,
                       SaverProtocol& os);

// Shows the cursor again the way the protocol does it: the last display count is
// passed back as the flag. Nothing happens while the cursor was never hidden.
void ShowCursorAgain(std::optional<int32_t>& cursorCount, SaverProtocol& os);

}  // namespace sorvane
