// The erasure code does not link the multi-open component: this include must
// not compile.
#include "cryptography/kzg_multi_open/commit_key.hpp"
