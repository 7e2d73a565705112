#include "pictures/decoded_rows.h"

namespace sorvane {

const char* DecodeOutcomeName(DecodeOutcome outcome) noexcept {
  switch (outcome) {
    case DecodeOutcome::Decoded: return "decoded";
    case DecodeOutcome::Broken: return "broken";
    case DecodeOutcome::TooLarge: return "too large";
    case DecodeOutcome::NoMemory: return "no memory";
    case DecodeOutcome::Stopped: return "stopped";
  }
  return "?";
}

}  // namespace sorvane
