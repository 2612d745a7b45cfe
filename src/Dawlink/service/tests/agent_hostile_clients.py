#!/usr/bin/env python3
"""The agent under a flood of accessibility attaches from one process, none of which ever confirms its pipes: past the
process's share of 16 unconfirmed clients the attaches are refused, the version query is still answered, and once the
clients' connect time-out has passed they are gone and a new attach is taken again.

Argument: the dawlink program."""

import os
import resource
import struct
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agent_room import check, run_in_room, stop, wait_for  # noqa: E402
from pipe_client import counted_text, fourcc, message_id, one_shot  # noqa: E402

PENDING_PER_PROCESS = 16  # unconfirmed clients of one process (the services' ClientLimits)
CLIENT_LIMIT = 1024       # room for the descriptors of a flood this size
MAIN_PORT_CONCURRENCY = 32
FLOOD = CLIENT_LIMIT + 76
VERSION_REPLY = bytes.fromhex("2C0C010003000000")


def accessibility_attach(main_port):
    """One 'Au': its status word and its request pipe's name (empty when refused)."""
    reply = one_shot(main_port, struct.pack("<IIIII", message_id("Au"), 0, 0, fourcc("prmy"), 0))
    (status,) = struct.unpack_from("<I", reply, 0)
    return status, counted_text(reply, 4)[0] if status == fourcc("true") else ""


def run(program, room):
    agent = room.start(program)
    try:
        room.wait_for_main_port(agent)
        main_port = room.main_port()
        # A client that never connects its request pipe nor sends '@C'.
        status, idle = accessibility_attach(main_port)
        check(status == fourcc("true") and os.path.exists(room.socket(idle)), "the first 'Au' was not taken")

        started = time.monotonic()
        with ThreadPoolExecutor(max_workers=16) as pool:
            answers = list(pool.map(lambda _: accessibility_attach(main_port)[0], range(FLOOD)))
            version = pool.submit(room.version).result(timeout=10)
        flooded = time.monotonic() - started
        taken = answers.count(fourcc("true"))
        refused = answers.count(0)
        check(taken + refused == FLOOD, "unexpected answers: %r" % sorted(set(answers)))
        # When the flood was over before any client could time out, the share was taken; attaches that counted the
        # process's clients side by side may each have found room (at most as many as the main port handles at once).
        if flooded < 4:
            check(PENDING_PER_PROCESS - 1 <= taken <= PENDING_PER_PROCESS - 1 + MAIN_PORT_CONCURRENCY,
                  "%d attaches taken past the first, %d refused" % (taken, refused))
        check(refused > 0, "no attach was refused: %d taken" % taken)
        check(version == VERSION_REPLY, "'SgV' during the flood answered %s" % version.hex())

        # The unconfirmed clients are dropped after the connect time-out (5 s): their pipes go, and attaching
        # works again.
        wait_for(lambda: not os.path.exists(room.socket(idle)), "the idle client's request pipe stayed", seconds=40)
        wait_for(lambda: accessibility_attach(main_port)[0] == fourcc("true"), "no attach was taken afterwards",
                 seconds=40)
        check(room.version() == VERSION_REPLY, "'SgV' after the flood")
        check(stop(agent, 30) == 0, "the agent did not end cleanly")
    finally:
        if agent.poll() is None:
            agent.kill()
            agent.wait()


def main():
    if len(sys.argv) != 2:
        print("usage: agent_hostile_clients.py <dawlink program>", file=sys.stderr)
        return 2
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = 4 * CLIENT_LIMIT + 256  # each client holds a few descriptors in the agent
    if hard != resource.RLIM_INFINITY and hard < wanted:
        print("skipped: the descriptor limit (%d) leaves no room for %d clients" % (hard, CLIENT_LIMIT))
        return 77
    if soft != resource.RLIM_INFINITY and soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))  # the agent inherits it
    run_in_room("ovagentflood-", lambda room: run(sys.argv[1], room))
    print("agent: the attach flood was refused past the limit and cleared after the time-out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
