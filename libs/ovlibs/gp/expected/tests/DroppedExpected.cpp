// Built by the ExpectedCannotBeDropped test, not by the library: dropping a returned Status must not compile under
// -Werror. With OV_USE_RESULT it is used and must compile.
#include "OV/GP/Expected.h"

OV::GP::Status closeSomething() {
    return {};
}

OV::GP::Expected<int> readSomething() {
    return 1;
}

int main() {
#if defined(OV_USE_RESULT)
    return closeSomething() && readSomething() ? 0 : 1;
#else
    closeSomething();
    readSomething();
    return 0;
#endif
}
