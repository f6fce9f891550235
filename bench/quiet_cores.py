"""The cores a timed run is held to: the machine is shared, and a core another program keeps busy
would slow one of the threads down. bench/compare and bench/compare-animate import this."""
import os, time

def idle_ticks():
    """Each allowed core's idle and total ticks from /proc/stat."""
    ticks = {}
    with open("/proc/stat") as stat:
        for line in stat:
            fields = line.split()
            if fields[0].startswith("cpu") and fields[0] != "cpu":
                values = [int(v) for v in fields[1:]]
                ticks[int(fields[0][3:])] = (values[3] + values[4], sum(values))
    return ticks

def quietest_cores(count):
    """The allowed cores that were busy least over the last half second."""
    before = idle_ticks()
    time.sleep(0.5)
    after = idle_ticks()
    def busy(core):
        idle, total = (after[core][0] - before[core][0], after[core][1] - before[core][1])
        return 1.0 - idle / total if total > 0 else 0.0
    allowed = sorted(c for c in os.sched_getaffinity(0) if c in before and c in after)
    return sorted(allowed, key=busy)[:count] or sorted(os.sched_getaffinity(0))[:count]

def on_cores(chosen):
    """The taskset prefix that holds a command to the chosen cores."""
    return ["taskset", "-c", ",".join(str(c) for c in chosen)]
