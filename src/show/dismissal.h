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
class MovementRule {
 public:
  explicit MovementRule(bool endsOnMovement) noexcept : endsOnMovement_(endsOnMovement) {}

  // True when this movement asks for the end of the show.
  bool OnMove(float x, float y) noexcept;

  // The end was asked for and refused (a failed password check): the next
  // movement only records again.
  void Forget() noexcept { recorded_ = false; }

 private:
  bool endsOnMovement_;
  bool recorded_ = false;
  float recordedX_ = 0, recordedY_ = 0;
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
