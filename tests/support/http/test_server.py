#!/usr/bin/env python3
"""HTTP servers for the tests of the HTTP client, on 127.0.0.1 only, started and stopped by
the tests themselves.

  test_server.py run [--] COMMAND...
      Starts a controller, runs COMMAND with KAVIRO_TEST_SERVER=127.0.0.1:PORT naming it, kills
      every server the command had started and exits with the command's status.
  test_server.py serve OPTIONS_JSON LOG_FILE
      One server (the controller starts these): prints its port, logs every request.

Controller (GET):
  /start?option=value&...   starts a server process; answers its port
  /log?port=P               the server's request log, one JSON object per line
  /kill?port=P              kills the server's process at once
  /freeport                 a port on which nothing listens

Server options:
  book=PAGES       /book.pdf is a page-ordered textbook of PAGES pages (make_textbook.py)
  large=N          with book: page N of the textbook is larger than the head's boxes say
  plain=PAGES      /plain.pdf is the same textbook without its page-ordered head: an ordinary PDF
  file=PATH        /file.pdf holds the bytes of the file at PATH
  nolength=1       files are answered without Content-Length (the connection closes after them)
  stall=N          a whole-file answer stops after N bytes and sends nothing more for a minute
  cut=N            a whole-file answer closes the connection after N bytes
  size=N           /bytes.bin holds N bytes (byte i is (i * 7 + i // 251) & 255)
  rate=B           files are sent at B bytes per second
  wholerate=B      whole-file answers (no Range) are sent at B bytes per second
  ranges=0         Range is ignored: files are answered whole with 200, no Accept-Ranges
  short=1          a ranged answer carries 206 but only the first half of the range
  talk=1           /talk is a talk server stand-in (talk_server.py tells its requests and faults)
  dir=FOLDER       /skin/NAME holds the file NAME of FOLDER as it is at the time of the request
                   (names that leave the folder are not found)
  tls=FOLDER       the server speaks HTTPS with a certificate for 127.0.0.1 signed by a test root,
                   both made once in FOLDER (ca.der is the root for the client's store)

Server paths: /book.pdf and /bytes.bin (GET with or without Range); /echo (a JSON summary of
the request: method, path, headers, the body's length and, for multipart bodies, the parts as
Python's email parser reads them); /status/NNN (that status); /setcookie?name=value[&path=P]
(200 with Set-Cookie); /stall?ms=N (answers after N ms, at most 60000); /drop?next=K (the next K
ranged answers send their 206 head and half their bytes, then close the connection);
/fail?at=N[&status=S] (from now on every ranged ask whose range holds byte N of a file is
answered with status S, 500 when not given; at=-1 ends it).

Every loop is bounded: a server takes at most 5000 requests and lives at most 10 minutes,
the controller as long as its command.
"""
import email
import email.policy
import hashlib
import json
import os
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import talk_server  # noqa: E402
MAX_REQUESTS = 5000
MAX_LIFETIME = 600
PIECE = 4096


def file_bytes(size):
    return bytes(((i * 7 + i // 251) & 255) for i in range(size))


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False
    tls = None  # an ssl.SSLContext: every connection speaks TLS

    def get_request(self):
        sock, address = super().get_request()
        if self.tls is not None:
            # The handshake happens on the connection's own thread, at its first read: a client
            # that stalls in it holds no other.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address


def tls_files(folder):
    """A test root (ca.pem, and ca.der for the client's root store) and a certificate for
    127.0.0.1 signed by it (server.pem, server.key) in folder, made once with openssl."""
    import fcntl
    os.makedirs(folder, exist_ok=True)
    # Servers started together make one set: the second waits for the first.
    with open(os.path.join(folder, '.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(folder, 'server.pem')):
            make_tls_files(folder)
    return folder


def make_tls_files(folder):
    import tempfile
    work = tempfile.mkdtemp(dir=folder)
    def openssl(*args):
        subprocess.run(['openssl'] + list(args), cwd=work, check=True, capture_output=True, timeout=60)
    openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '30', '-subj', '/CN=Kaviro test root',
            '-keyout', 'ca.key', '-out', 'ca.pem', '-addext', 'basicConstraints=critical,CA:TRUE',
            '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
    openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', 'server.key',
            '-out', 'server.csr')
    with open(os.path.join(work, 'ext.cnf'), 'w') as f:
        f.write('subjectAltName=DNS:127.0.0.1,IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n'
                'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n')
    openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
            '-days', '30', '-out', 'server.pem', '-extfile', 'ext.cnf')
    openssl('x509', '-in', 'ca.pem', '-outform', 'DER', '-out', 'ca.der')
    # Whole files only: the certificate last, since its presence says the set is there.
    for name in ('ca.pem', 'ca.der', 'server.key', 'server.pem'):
        os.replace(os.path.join(work, name), os.path.join(folder, name))
    subprocess.run(['rm', '-rf', work], check=False)


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    # -- logging
    def record(self, status, sent, complete, extra=None):
        srv = self.server
        entry = {
            'method': self.command,
            'path': self.path,
            'headers': {k.lower(): v for k, v in self.headers.items()},
            'status': status,
            'sent': sent,
            'complete': complete,
            'start_ms': int((self.started - srv.t0) * 1000),
            'end_ms': int((time.monotonic() - srv.t0) * 1000),
            'connection': '%s:%d' % self.client_address,
        }
        if extra:
            entry.update(extra)
        with srv.log_lock:
            with open(srv.log_path, 'a') as f:
                f.write(json.dumps(entry) + '\n')

    def read_body(self):
        n = int(self.headers.get('Content-Length') or 0)
        body = b''
        while len(body) < n:
            chunk = self.rfile.read(n - len(body))
            if not chunk:
                break
            body += chunk
        return n, body

    def send_bytes(self, status, data, headers, rate, length=True, stall=-1):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header('Content-Length', str(len(data)))
        else:
            self.send_header('Connection', 'close')
            self.close_connection = True
        self.end_headers()
        sent = 0
        began = time.monotonic()
        try:
            while sent < len(data):
                if 0 <= stall <= sent:
                    self.wfile.flush()
                    time.sleep(60)
                    self.close_connection = True
                    return sent, False
                # A slow rate trickles: about ten small pieces a second, never one large one.
                piece = data[sent:sent + (min(PIECE, max(1, rate // 10)) if rate else PIECE)]
                self.wfile.write(piece)
                sent += len(piece)
                if rate:
                    ahead = sent / rate - (time.monotonic() - began)
                    if ahead > 0:
                        time.sleep(ahead)
            self.wfile.flush()
            return sent, True
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            self.close_connection = True
            return sent, False

    # -- paths
    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def dispatch(self):
        self.started = time.monotonic()
        with self.server.count_lock:
            self.server.count += 1
            if self.server.count > MAX_REQUESTS:
                self.close_connection = True
                return
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        opts = self.server.options
        files = self.server.files
        if 'talk' in opts and talk_server.handle(self, url, query):
            return
        if url.path in files:
            return self.serve_file(files[url.path], opts)
        if url.path == '/echo':
            return self.echo()
        if url.path.startswith('/status/'):
            code = int(url.path[8:] or 500)
            n, _ = self.read_body()
            sent, done = self.send_bytes(code, b'status %d' % code, [('Content-Type', 'text/plain')], 0)
            return self.record(code, sent, done, {'body_length': n})
        if url.path == '/setcookie':
            path = query.pop('path', None)
            headers = [('Content-Type', 'text/plain')]
            for k, v in query.items():
                headers.append(('Set-Cookie', '%s=%s' % (k, v) + ('; path=%s' % path if path else '')))
            sent, done = self.send_bytes(200, b'cookies set', headers, 0)
            return self.record(200, sent, done)
        if url.path == '/drop':
            with self.server.count_lock:
                self.server.drops = max(0, min(int(query.get('next', '1')), 100))
            sent, done = self.send_bytes(200, b'dropping', [('Content-Type', 'text/plain')], 0)
            return self.record(200, sent, done)
        if url.path == '/fail':
            with self.server.count_lock:
                self.server.fail_at = int(query.get('at', '-1'))
                self.server.fail_status = max(400, min(int(query.get('status', '500')), 599))
            sent, done = self.send_bytes(200, b'failing', [('Content-Type', 'text/plain')], 0)
            return self.record(200, sent, done)
        if url.path == '/stall':
            time.sleep(min(int(query.get('ms', '1000')), 60000) / 1000.0)
            sent, done = self.send_bytes(200, b'late', [('Content-Type', 'text/plain')], 0)
            return self.record(200, sent, done)
        if 'dir' in opts and url.path.startswith('/skin/'):
            data = self.folder_file(opts['dir'], urllib.parse.unquote(url.path[6:]))
            if data is not None:
                return self.serve_file(data, opts)
        sent, done = self.send_bytes(404, b'not found', [('Content-Type', 'text/plain')], 0)
        self.record(404, sent, done)

    @staticmethod
    def folder_file(folder, name):
        root = os.path.realpath(folder)
        path = os.path.realpath(os.path.join(root, name))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def serve_file(self, data, opts):
        rate = int(opts.get('rate', 0))
        ranges = opts.get('ranges', '1') != '0'
        rng = self.headers.get('Range')
        headers = [('Content-Type', 'application/pdf')]
        if ranges:
            headers.append(('Accept-Ranges', 'bytes'))
        if rng and ranges and rng.startswith('bytes='):
            first, _, last = rng[6:].partition('-')
            first = int(first)
            last = min(int(last) if last else len(data) - 1, len(data) - 1)
            if first > last:
                sent, done = self.send_bytes(416, b'', [('Content-Range', 'bytes */%d' % len(data))], 0)
                return self.record(416, sent, done, {'range': rng})
            if opts.get('short') == '1':
                last = first + (last - first + 1) // 2 - 1
            with self.server.count_lock:
                fail = first <= self.server.fail_at <= last
                fail_status = self.server.fail_status
            if fail:
                sent, done = self.send_bytes(fail_status, b'failed on purpose', [('Content-Type', 'text/plain')], 0)
                return self.record(fail_status, sent, done, {'range': rng, 'failed': True})
            headers.append(('Content-Range', 'bytes %d-%d/%d' % (first, last, len(data))))
            with self.server.count_lock:
                drop = self.server.drops > 0
                self.server.drops -= drop
            if drop:
                # The whole length is announced; the connection ends halfway through it.
                half = (last - first + 1) // 2
                self.send_response(206)
                for k, v in headers:
                    self.send_header(k, v)
                self.send_header('Content-Length', str(last - first + 1))
                self.end_headers()
                self.wfile.write(data[first:first + half])
                self.wfile.flush()
                self.close_connection = True
                return self.record(206, half, False, {'range': rng, 'dropped': True})
            sent, done = self.send_bytes(206, data[first:last + 1], headers, rate)
            return self.record(206, sent, done, {'range': rng})
        body = b'' if self.command == 'HEAD' else data
        rate = int(opts.get('wholerate', rate))
        if 'cut' in opts and len(body) > int(opts['cut']):
            # The whole length is announced; the connection ends after the first bytes.
            self.send_response(200)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body[:int(opts['cut'])])
            self.wfile.flush()
            self.close_connection = True
            return self.record(200, int(opts['cut']), False, {'range': rng} if rng else None)
        sent, done = self.send_bytes(200, body, headers, rate, opts.get('nolength') != '1',
                                     int(opts.get('stall', -1)))
        self.record(200, sent, done, {'range': rng} if rng else None)

    def echo(self):
        declared, body = self.read_body()
        summary = {
            'method': self.command,
            'path': self.path,
            'headers': {k.lower(): v for k, v in self.headers.items()},
            'declared_length': declared,
            'body_length': len(body),
            'body_sha1': hashlib.sha1(body).hexdigest(),
        }
        ctype = self.headers.get('Content-Type', '')
        if ctype.startswith('multipart/'):
            msg = email.message_from_bytes(('Content-Type: %s\r\n\r\n' % ctype).encode() + body,
                                           policy=email.policy.HTTP)
            summary['defects'] = len(msg.defects)
            summary['parts'] = [{
                'name': p.get_param('name', header='content-disposition'),
                'filename': p.get_filename(),
                'type': p.get_content_type(),
                'size': len(p.get_payload(decode=True) or b''),
                'sha1': hashlib.sha1(p.get_payload(decode=True) or b'').hexdigest(),
                'text': (p.get_payload(decode=True) or b'')[:64].decode('latin-1'),
            } for p in msg.iter_parts()] if msg.is_multipart() else []
        elif ctype.startswith('application/x-www-form-urlencoded'):
            summary['form'] = urllib.parse.parse_qsl(body.decode('latin-1'), keep_blank_values=True)
        else:
            summary['text'] = body[:256].decode('latin-1')
        out = json.dumps(summary).encode()
        sent, done = self.send_bytes(200, b'\r\n ' + out + b' \r\n\t', [('Content-Type', 'application/json')], 0)
        self.record(200, sent, done, {'body_length': len(body), 'declared_length': declared,
                                      'body_hex': body[:65536].hex()})


def serve(options_json, log_path):
    options = json.loads(options_json)
    files = {}
    if 'book' in options:
        sys.path.insert(0, HERE)
        import make_textbook
        files['/book.pdf'] = make_textbook.make(int(options['book']), int(options.get('large', 0)))
    if 'plain' in options:
        sys.path.insert(0, HERE)
        import make_textbook
        # The head stays in place as a comment that no longer says page-ordered.
        files['/plain.pdf'] = make_textbook.make(int(options['plain'])).replace(b'%/Sorted ', b'%/Sortex ', 1)
    if 'file' in options:
        with open(options['file'], 'rb') as f:
            files['/file.pdf'] = f.read()
    files['/bytes.bin'] = file_bytes(int(options.get('size', 100000)))
    server = Server(('127.0.0.1', 0), Handler)
    if 'tls' in options:
        import ssl
        folder = tls_files(options['tls'])
        server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # TLS 1.2 at most: the client's TLS layer under Wine handles it throughout.
        server.tls.maximum_version = ssl.TLSVersion.TLSv1_2
        server.tls.load_cert_chain(os.path.join(folder, 'server.pem'), os.path.join(folder, 'server.key'))
    server.options = options
    server.files = files
    server.log_path = log_path
    server.log_lock = threading.Lock()
    server.count_lock = threading.Lock()
    server.count = 0
    server.drops = 0
    server.fail_at = -1
    server.fail_status = 500
    server.t0 = time.monotonic()
    talk_server.setup(server)
    open(log_path, 'w').close()
    threading.Timer(MAX_LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


class Controller(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, code, text):
        data = text.encode()
        self.send_response(code)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        ctl = self.server
        with ctl.lock:
            if url.path == '/start':
                if len(ctl.children) >= 200:
                    return self.answer(503, 'too many servers')
                log = os.path.join(ctl.folder, 'server-%d.log' % len(ctl.children))
                child = subprocess.Popen([sys.executable, os.path.abspath(__file__), 'serve',
                                          json.dumps(query), log], stdout=subprocess.PIPE, text=True)
                port = int(child.stdout.readline())
                ctl.children[port] = (child, log)
                return self.answer(200, str(port))
            if url.path == '/log':
                entry = ctl.children.get(int(query.get('port', 0)))
                if not entry:
                    return self.answer(404, '')
                with open(entry[1]) as f:
                    return self.answer(200, f.read())
            if url.path == '/kill':
                entry = ctl.children.get(int(query.get('port', 0)))
                if not entry:
                    return self.answer(404, '')
                entry[0].kill()
                entry[0].wait()
                return self.answer(200, 'killed')
            if url.path == '/freeport':
                s = socket.socket()
                s.bind(('127.0.0.1', 0))
                port = s.getsockname()[1]
                s.close()
                return self.answer(200, str(port))
        self.answer(404, '')


def run(command):
    import tempfile
    with tempfile.TemporaryDirectory(prefix='kvhttp') as folder:
        ctl = Server(('127.0.0.1', 0), Controller)
        ctl.lock = threading.Lock()
        ctl.children = {}
        ctl.folder = folder
        threading.Thread(target=ctl.serve_forever, daemon=True).start()
        env = dict(os.environ)
        for k in list(env):
            if k.lower() in ('http_proxy', 'https_proxy', 'all_proxy', 'no_proxy'):
                del env[k]
        env['KAVIRO_TEST_SERVER'] = '127.0.0.1:%d' % ctl.server_address[1]
        try:
            status = subprocess.call(command, env=env)
        finally:
            ctl.shutdown()
            for child, _ in ctl.children.values():
                if child.poll() is None:
                    child.kill()
                    child.wait()
    return status


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == 'serve':
        serve(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 3 and sys.argv[1] == 'run':
        args = sys.argv[2:]
        if args and args[0] == '--':
            args = args[1:]
        signal.signal(signal.SIGTERM, lambda *a: sys.exit(1))
        sys.exit(run(args))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == '__main__':
    main()
