// The stop test that never stops.
#include "pictures/stop_test.h"

namespace pictures {

const StopTest& never_stop() {
    static const StopTest never{[] { return false; }, [] {}};
    return never;
}

}  // namespace pictures
