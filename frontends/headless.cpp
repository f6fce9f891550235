// The headless front-end: feeds the key script one event at a time when the program waits.
#include "frontends/headless.h"

#include <cstdio>
#include <deque>
#include <stdexcept>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/snapshot.h"

namespace platform {

namespace {

void deliver(const ScriptEvent& event) {
    switch (event.kind) {
        case ScriptEvent::Kind::keys:
            for (std::uint8_t byte : event.keys) keyboard_buffer.bytes.push_back(byte);
            break;
        case ScriptEvent::Kind::mouse_motion:
            mouse_add_motion(event.dx_mickeys, event.dy_mickeys);
            break;
        case ScriptEvent::Kind::click:
            mouse_add_press(event.button);
            break;
        default:
            break;
    }
}

class HeadlessFrontend : public Frontend {
  public:
    HeadlessFrontend(std::vector<ScriptEvent> events, ScriptEnd at_end)
        : events_(std::move(events)), at_end_(at_end) {}

    void wait_for_input() override {
        // A polled event that the program did not reach arrives now.
        if (deliver_first_armed()) return;
        while (next_ < events_.size()) {
            const ScriptEvent& event = events_[next_++];
            switch (event.kind) {
                case ScriptEvent::Kind::snap:
                    take_snapshot(event.snap_name);
                    continue;
                case ScriptEvent::Kind::poll:
                    armed_.push_back({event.polled, event.poll_count});
                    continue;
                default:
                    deliver(event);
                    return;
            }
        }
        // Polls at the end of the script are not used up until their events have arrived.
        if (deliver_first_armed()) return;
        if (at_end_ == ScriptEnd::throw_error) throw ScriptExhausted{};
        take_snapshot("end");
        std::fprintf(stderr, "key script exhausted\n");
        terminate(3);
    }

    // Each poll counts the tests from its own line on; several may be armed at once.
    void key_test() override {
        for (auto poll = armed_.begin(); poll != armed_.end();) {
            if (--poll->countdown > 0) {
                ++poll;
                continue;
            }
            deliver(*poll->event);
            poll = armed_.erase(poll);
        }
    }

  private:
    struct ArmedPoll {
        std::shared_ptr<ScriptEvent> event;
        int countdown = 0;
    };

    bool deliver_first_armed() {
        if (armed_.empty()) return false;
        deliver(*armed_.front().event);
        armed_.pop_front();
        return true;
    }

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    ScriptEnd at_end_;
    std::deque<ArmedPoll> armed_;  // in the order of their lines
};

}  // namespace

std::unique_ptr<Frontend> make_headless_frontend(std::vector<ScriptEvent> events,
                                                 ScriptEnd at_end) {
    return std::make_unique<HeadlessFrontend>(std::move(events), at_end);
}

void use_key_script(const std::string& utf8_script, ScriptEnd at_end) {
    KeyScriptParse parsed = parse_key_script(utf8_script, "script");
    if (parsed.error) throw std::invalid_argument(*parsed.error);
    set_frontend(make_headless_frontend(std::move(parsed.events), at_end));
}

}  // namespace platform
