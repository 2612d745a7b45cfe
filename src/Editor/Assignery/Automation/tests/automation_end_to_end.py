"""The automation server as a test robot and a hostile client see it, against automation_testhost.

Runs the remote-library protocol through python3's xmlrpc.client (what the robot's Remote library wraps), an
emulated library import with one connection per call, and raw HTTP: keep-alive, malformed and hostile bodies,
limits, a stalled client, a client of another user (as the super-user only), the listening addresses, and a
quitting keyword answered before the port closes.
"""

import os
import pwd
import shutil
import socket
import subprocess
import sys
import time
import xmlrpc.client

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support", "python"))
from end_to_end import check, wait_for  # noqa: E402

HOST = sys.argv[1]


def expect_fault(call, code, text):
    try:
        call()
    except xmlrpc.client.Fault as fault:
        check(fault.faultCode == code and fault.faultString == text,
              f"fault {fault.faultCode} {fault.faultString!r}, expected {code} {text!r}")
        return
    raise AssertionError(f"no fault, expected {code} {text!r}")


def raw_exchange(port, data, read_deadline=10):
    """Sends bytes on a new connection and reads until the server closes it or the deadline passes."""
    with socket.create_connection(("127.0.0.1", port), timeout=read_deadline) as connection:
        try:
            connection.sendall(data)
            connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass  # the server answered and closed before it took everything (a body over the limit)
        received = b""
        try:
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                received += chunk
        except ConnectionResetError:
            pass
        return received


def post(body, path=b"/RPC2", extra=b""):
    return (b"POST " + path + b" HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\nConnection: close\r\n" + extra +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


def call_body(method, *params):
    return xmlrpc.client.dumps(params, method).encode()


def status_of(reply):
    return int(reply.split(b" ", 2)[1]) if reply.startswith(b"HTTP/1.1 ") else None


def fault_of(reply):
    body = reply.split(b"\r\n\r\n", 1)[1]
    try:
        xmlrpc.client.loads(body)
    except xmlrpc.client.Fault as fault:
        return fault.faultCode, fault.faultString
    return None


def protocol(server):
    names = server.get_keyword_names()
    check(names == ["app.quit", "test.echo", "test.fail", "test.join", "test.names", "test.nothing", "test.raw"],
          f"keyword names {names}")
    check(server.get_keyword_names("ignored", 1) == names, "get_keyword_names with parameters")
    check(server.get_keyword_arguments("test.join") == ["first", "arg2"], "an unnamed second argument is arg2")
    check(server.get_keyword_documentation("test.echo") == "Arguments: string\n\nAnswer the text", "one argument")
    check(server.get_keyword_documentation("test.fail") == "Arguments: \n\nFail always", "no argument")
    check(server.get_keyword_documentation("__intro__") == "", "__intro__")
    check(len(server.get_keyword_documentation("__init__")) == 670, "__init__ is 670 characters")
    check(server.run_keyword("test.echo", ["grüße"]) == {"status": "PASS", "return": "grüße"}, "PASS with a text")
    check(server.run_keyword("test.nothing", []) == {"status": "PASS", "return": ""}, "PASS without a value")
    check(server.run_keyword("test.echo", ["a", "ignored"])["return"] == "a", "extra arguments are ignored")
    check(server.run_keyword("test.fail", []) == {"status": "FAIL", "error": "the keyword failed", "return": ""},
          "a throwing handler gives FAIL")
    check(server.run_keyword("test.names", [])["return"] == ["b", "a", {"a": "2", "z": "1"}], "lists and maps")
    check(server.run_keyword("test.raw", [])["return"] == "a\ufffdb\ufffdc\ufffd\ufffd\ufffdd\ufffd\ufffd\ufffde",
          "texts XML cannot carry arrive as U+FFFD")
    expect_fault(lambda: server.run_keyword("test.join", ["a"]), -32401, "Not String, type=1")
    expect_fault(lambda: server.run_keyword("test.echo", [5]), -32401, "Not String, type=3")
    expect_fault(lambda: server.run_keyword("test.echo", "x"), -32602,
                 "Invalid argument type. Parameters are not an array!")
    expect_fault(lambda: server.run_keyword("test.echo"), -32602,
                 "Invalid argument type. Parameters are not an array!")
    expect_fault(lambda: server.run_keyword("nope", []), -32601, "Unknown method name: nope")
    expect_fault(lambda: server.get_keyword_documentation("nope"), -32601, "Unknown keyword name: nope")
    expect_fault(lambda: server.get_keyword_arguments("nope"), -32601, "Unknown keyword name: nope")
    expect_fault(lambda: server.get_keyword_arguments(5), -32602, "Invalid argument type. Keyword name must a string: 5")
    expect_fault(lambda: server.run_keyword(5, []), -32602, "Invalid argument type. Keyword name must be a string: 5")
    expect_fault(lambda: server.get_library_information(), -32601, "Method not found")
    check("run_keyword" in server.system.listMethods(), "system.listMethods")
    check(server.system.methodHelp("run_keyword") == "Run a keyword", "system.methodHelp")
    multi = xmlrpc.client.MultiCall(server)
    multi.run_keyword("test.echo", ["x"])
    multi.get_keyword_arguments("test.echo")
    check(list(multi()) == [{"status": "PASS", "return": "x"}, ["text"]], "system.multicall")


def robot_import(port):
    """What an import of the remote library asks, one connection per call, then a keyword run."""
    started = time.monotonic()
    server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}")
    expect_fault(lambda: server.get_library_information(), -32601, "Method not found")
    for name in server.get_keyword_names() + ["__intro__", "__init__"]:
        server.get_keyword_documentation(name)
        if not name.startswith("__"):
            server.get_keyword_arguments(name)
            for method in ("get_keyword_types", "get_keyword_tags"):
                expect_fault(lambda: getattr(server, method)(name), -32601, "Method not found")
    check(server.run_keyword("test.echo", ["x"])["status"] == "PASS", "run after the import")
    print(f"robot import emulation and one keyword: {(time.monotonic() - started) * 1000:.1f} ms")


def raw_http(port):
    body = call_body("run_keyword", "test.echo", ["kept"])
    # Keep-alive: two requests on one connection.
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        request = (b"POST / HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\nContent-Length: " +
                   str(len(body)).encode() + b"\r\n\r\n" + body)
        replies = b""
        connection.sendall(request)
        while replies.count(b"</methodResponse>") < 1:
            replies += connection.recv(65536)
        connection.sendall(request)
        while replies.count(b"</methodResponse>") < 2:
            chunk = connection.recv(65536)
            check(chunk, "the connection was closed after its first request")
            replies += chunk
    # Malformed XML: a fault, HTTP 200.
    reply = raw_exchange(port, post(b"<methodCall><methodName>run_keyword</methodName><params>"))
    check(status_of(reply) == 200 and fault_of(reply) == (-32700, "Parse error"), f"malformed XML: {reply[:200]!r}")
    # Not POST: 405; over 1 MiB: 413.
    check(status_of(raw_exchange(port, b"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) == 405, "GET")
    big = b"<methodCall><methodName>x</methodName>" + b" " * (2 * 1024 * 1024) + b"</methodCall>"
    check(status_of(raw_exchange(port, post(big))) == 413, "a 2 MiB body")
    # 10,000 nested arrays: a parse error, nothing deeper.
    nested = (b"<methodCall><methodName>run_keyword</methodName><params><param><value>" +
              b"<array><data><value>" * 10000 + b"x" + b"</value></data></array>" * 10000 +
              b"</value></param></params></methodCall>")
    check(fault_of(raw_exchange(port, post(nested))) == (-32700, "Parse error"), "10,000 nested arrays")
    # A document type with entities: nothing is expanded.
    doctype = (b'<?xml version="1.0"?><!DOCTYPE m [<!ENTITY big "expanded"><!ENTITY out SYSTEM "file:///etc/passwd">]>'
               b"<methodCall><methodName>run_keyword</methodName><params><param><value><string>test.echo</string>"
               b"</value></param><param><value><array><data><value><string>&big;&out;</string></value></data></array>"
               b"</value></param></params></methodCall>")
    reply = raw_exchange(port, post(doctype))
    check(b"expanded" not in reply and b"root:" not in reply, f"entities expanded: {reply[-300:]!r}")
    # Random bytes: the connection ends; the server goes on.
    raw_exchange(port, os.urandom(4096))
    # A client that sends half a request and stays silent does not hold up the others.
    stalled = socket.create_connection(("127.0.0.1", port), timeout=10)
    stalled.sendall(b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n<method")
    try:
        started = time.monotonic()
        server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}")
        check(server.run_keyword("test.echo", ["after"])["return"] == "after", "served beside a stalled client")
        check(time.monotonic() - started < 5, "a stalled client delayed another's request")
    finally:
        stalled.close()


def connection_limit(port):
    """Sixteen idle connections do not shut a seventeenth out: the one idle longest gives way to it."""
    held = [socket.create_connection(("127.0.0.1", port), timeout=10) for _ in range(16)]
    try:
        reply = raw_exchange(port, post(call_body("run_keyword", "test.echo", ["x"])))
        check(b"<string>x</string>" in reply, "a seventeenth connection was shut out: %r" % reply[:200])
        check(held[0].recv(1) == b"", "the connection idle longest was not the one closed")
    finally:
        for connection in held:
            connection.close()
    server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}")

    def served_again():  # the server learns of the closed connections on its next poll
        try:
            return server.run_keyword("test.echo", ["again"])["return"] == "again"
        except (ConnectionError, xmlrpc.client.ProtocolError, OSError):
            return False

    wait_for(served_again, "no connection served after the others left")


def listening_addresses(port):
    ss = shutil.which("ss")
    if ss is None:
        print("ss is not installed: the listening addresses are not checked")
        return
    lines = subprocess.run([ss, "-ltnH", f"sport = :{port}"], capture_output=True, text=True, check=True).stdout
    addresses = sorted(line.split()[3].rsplit(":", 1)[0] for line in lines.splitlines() if line.strip())
    check(addresses and all(a in ("127.0.0.1", "[::1]") for a in addresses), f"listening on {addresses}")


def other_user(port):
    if os.geteuid() != 0:
        print("not the super-user: the other user's connection is not checked")
        return
    nobody = pwd.getpwnam("nobody")
    child = os.fork()
    if child == 0:
        try:
            os.setgid(nobody.pw_gid)
            os.setuid(nobody.pw_uid)
            reply = raw_exchange(port, post(call_body("run_keyword", "test.echo", ["x"])))
            os._exit(0 if reply == b"" else 1)
        except BaseException:
            os._exit(2)
    _, status = os.waitpid(child, 0)
    check(os.waitstatus_to_exitcode(status) == 0, "a client of another user got a reply")


def main():
    host = subprocess.Popen([HOST], stdout=subprocess.PIPE, text=True)
    try:
        line = host.stdout.readline()
        check(line.startswith("port "), f"the host printed {line!r}")
        port = int(line.split()[1])
        server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/RPC2")
        protocol(server)
        robot_import(port)
        raw_http(port)
        connection_limit(port)
        listening_addresses(port)
        other_user(port)
        # The quitting keyword is answered before the port closes.
        check(server.run_keyword("app.quit", []) == {"status": "PASS", "return": "1"}, "app.quit answered")
        check(host.wait(timeout=20) == 0, "the host did not end cleanly")
        check(host.stdout.read().strip() == "bye", "the host did not end after app.quit")
    finally:
        if host.poll() is None:
            host.kill()
            host.wait()
    print("automation end to end: all checks passed")


if __name__ == "__main__":
    main()
