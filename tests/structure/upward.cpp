// Serialization sits below eip4844: this include must not compile.
#include "eip4844/verifier.hpp"
