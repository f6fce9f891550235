// How a picture is told when to stop: the caller's test for a request to stop (in the program, a
// waiting key), asked at the picture's own places, and the way to forget a request, so that the
// key that stopped a picture does not answer the next question.
#pragma once

#include <functional>

namespace pictures {

struct StopTest {
    std::function<bool()> requested;
    std::function<void()> forget;
};

// A stop test that never asks the picture to stop.
const StopTest& never_stop();

}  // namespace pictures
