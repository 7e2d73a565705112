#include "show/emergence_kernels.h"

namespace sorvane::emergence_detail {

void BlendRowSse2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  BlendRowScalar(desktop, picture, frame, n, k);
}

}  // namespace sorvane::emergence_detail
