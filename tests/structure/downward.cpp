// The erasure code links the polynomial component: this include compiles.
#include "cryptography/polynomial/fft.hpp"
