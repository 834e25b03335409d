"""The talk server stand-in of test_server.py (server option talk=1): the seven requests of the
talk protocol on /talk, with the Talks pushed kept per document id, and faults on request.

  /talk?type=login[&id=I&pw=P]   a "talker" answer (nm from the option nm, "Teacher" when not
                                 given); a pw other than the option pw ("secret") is answered
                                 with an "error" root
  /talk?type=activate&activateNm=N   a TalkClassDeclaration of N with one class "1" without details
  /talk?type=talkScheme&classSq=S    a TalkClass S with one detail; its nm counts the scheme answers
                                     given ("Note 1", "Note 2", ...)
  /talk?type=pull&pdfDocId=D     the Talks kept for D
  /talk?type=push (POST, text/xml)   keeps the body's Talk elements under its docId (a talk of a
                                     held id replaces it); <brennix-talk result="success"/>
  /talk?type=del (POST form delTalkId=A^B)  forgets those talks
  /talkput?doc=D&id=I&text=T[&nm=N][&upper=U][&appearance=A]  places a talk, as another user would
  /talkfault?mode=M[&count=K]    the next K talk requests (1 when not given) fail so: refuse
                                 (closed without an answer), stall (nothing for a minute), cut
                                 (half the announced body), 500, empty, nonxml, wrongroot,
                                 failure (result="failure"), otherdoc (another document's Talks),
                                 euckr (the answer in EUC-KR), huge (100 MB), bigattr (a talker
                                 with a 1 MB attribute), manyattrs (10,000 userinfo attributes)

Every talk request is logged with its query and body text (body_text, the first 64 KB).
"""
import time
import urllib.parse
import xml.etree.ElementTree as ET

FAULTS = ('refuse', 'stall', 'cut', '500', 'empty', 'nonxml', 'wrongroot', 'failure', 'otherdoc', 'euckr',
          'huge', 'bigattr', 'manyattrs')


def setup(server):
    server.talk_store = {}      # docId (lower case) -> {talkId: Talk element text}, in order kept
    server.talk_fault = (None, 0)
    server.talk_schemes = 0


def esc(text):
    return (text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;'))


def talk_element(talk_id, text, nm, upper='', appearance=''):
    body = '<Talk talkId="%s" upperTalkId="%s" classSq="1" tstamp="20261216120000000">' % (esc(talk_id), esc(upper))
    body += '<talker volumeId="TEACHERVOLUME" macAddr="TEACHERMAC"><userinfo nm="%s"/></talker>' % esc(nm)
    if appearance:
        body += '<appearance page="1">%s</appearance>' % esc(appearance)
    body += '<contents><note><![CDATA[%s]]></note></contents></Talk>' % text.replace(']]>', ']] >')
    return body


def talks_text(doc_id, talks, encoding='UTF-8'):
    return ('<?xml version="1.0" encoding="%s"?><Talks><Identity><docId>%s</docId><uci>UCI-1</uci></Identity>%s</Talks>'
            % (encoding, esc(doc_id), ''.join(talks)))


def take_fault(server):
    with server.count_lock:
        mode, count = server.talk_fault
        if not mode or count <= 0:
            return None
        server.talk_fault = (mode, count - 1)
        return mode


def handle(handler, url, query):
    """Answers /talk, /talkput and /talkfault; False for any other path."""
    server = handler.server
    opts = server.options
    if url.path == '/talkfault':
        mode = query.get('mode', '')
        with server.count_lock:
            server.talk_fault = (mode if mode in FAULTS else None, max(0, min(int(query.get('count', '1')), 100)))
        sent, done = handler.send_bytes(200, b'fault set', [('Content-Type', 'text/plain')], 0)
        handler.record(200, sent, done)
        return True
    if url.path == '/talkput':
        doc = query.get('doc', '').lower()
        element = talk_element(query.get('id', ''), query.get('text', ''), query.get('nm', 'Teacher'),
                               query.get('upper', ''), query.get('appearance', ''))
        with server.count_lock:
            server.talk_store.setdefault(doc, {})[query.get('id', '')] = element
        sent, done = handler.send_bytes(200, b'placed', [('Content-Type', 'text/plain')], 0)
        handler.record(200, sent, done)
        return True
    if url.path != '/talk':
        return False
    n, body = handler.read_body() if handler.command == 'POST' else (0, b'')
    extra = {'query': query, 'body_text': body[:65536].decode('latin-1'), 'body_length': len(body)}
    kind = query.get('type', '')
    fault = take_fault(server)

    def answer(status, data, ctype='text/xml; charset=UTF-8'):
        sent, done = handler.send_bytes(status, data, [('Content-Type', ctype)], 0)
        handler.record(status, sent, done, extra)
        return True

    if fault == 'refuse':
        handler.close_connection = True
        handler.record(0, 0, False, extra)
        return True
    if fault == 'stall':
        handler.wfile.flush()
        time.sleep(60)
        handler.close_connection = True
        handler.record(0, 0, False, extra)
        return True
    if fault == '500':
        return answer(500, b'server error', 'text/plain')
    if fault == 'empty':
        return answer(200, b'')
    if fault == 'nonxml':
        return answer(200, b'this is not <xml')
    if fault == 'wrongroot':
        return answer(200, b'<?xml version="1.0" encoding="UTF-8"?><other result="success"/>')
    if fault == 'huge':
        handler.send_response(200)
        handler.send_header('Content-Type', 'text/xml')
        total = 100 << 20
        handler.send_header('Content-Length', str(total))
        handler.end_headers()
        piece = b' ' * 65536
        sent = 0
        try:
            while sent < total:
                handler.wfile.write(piece)
                sent += len(piece)
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            handler.close_connection = True
        handler.record(200, sent, sent >= total, extra)
        return True

    def full(data):
        if fault == 'cut':
            handler.send_response(200)
            handler.send_header('Content-Type', 'text/xml')
            handler.send_header('Content-Length', str(len(data)))
            handler.end_headers()
            handler.wfile.write(data[:len(data) // 2])
            handler.wfile.flush()
            handler.close_connection = True
            handler.record(200, len(data) // 2, False, extra)
            return True
        return answer(200, data)

    if kind == 'login':
        if 'pw' in query and query.get('pw') != opts.get('pw', 'secret'):
            return full(b'<?xml version="1.0" encoding="UTF-8"?><error>wrong password</error>')
        nm = query.get('id') or opts.get('nm', 'Teacher')
        if fault == 'bigattr':
            return full(('<talker volumeId="%s" macAddr="M"><userinfo nm="x"/></talker>' % ('V' * (1 << 20))).encode())
        if fault == 'manyattrs':
            attrs = ''.join(' a%d="%d"' % (i, i) for i in range(10000))
            return full(('<talker volumeId="V" macAddr="M"><userinfo nm="many"%s/></talker>' % attrs).encode())
        return full(('<?xml version="1.0" encoding="UTF-8"?><talker volumeId="SERVERVOLUME" macAddr="SERVERMAC">'
                     '<userinfo nm="%s" telno="010" email="t@school.test" company="School"/></talker>'
                     % esc(nm)).encode('utf-8'))
    if kind == 'activate':
        name = query.get('activateNm', '')
        return full(('<?xml version="1.0" encoding="UTF-8"?><TalkClassDeclaration activationNm="%s">'
                     '<TalkClass sq="1" nm="Note"/></TalkClassDeclaration>' % esc(name)).encode('utf-8'))
    if kind == 'talkScheme':
        with server.count_lock:
            server.talk_schemes += 1
            count = server.talk_schemes
        sq = query.get('classSq', '')
        return full(('<?xml version="1.0" encoding="UTF-8"?><TalkClass sq="%s" nm="Note %d"><details>'
                     '<detail sq="1" nm="Note %d" elementNm="note" size="1999" mandatory="N"/></details></TalkClass>'
                     % (esc(sq), count, count)).encode('utf-8'))
    if kind == 'pull':
        doc = query.get('pdfDocId', '')
        with server.count_lock:
            talks = list(server.talk_store.get(doc.lower(), {}).values())
        if fault == 'otherdoc':
            return full(talks_text('ANOTHER-DOCUMENT', [talk_element('other-1', 'not yours', 'Else')]).encode('utf-8'))
        if fault == 'euckr':
            return full(talks_text(doc, talks, 'EUC-KR').encode('euc-kr', errors='replace'))
        return full(talks_text(doc, talks).encode('utf-8'))
    if kind == 'push':
        if fault == 'failure':
            return full(b'<?xml version="1.0" encoding="UTF-8"?><brennix-talk result="failure"/>')
        try:
            root = ET.fromstring(body)
        except ET.ParseError:
            return full(b'<?xml version="1.0" encoding="UTF-8"?><brennix-talk result="failure"/>')
        doc = (root.findtext('Identity/docId') or '').lower()
        with server.count_lock:
            held = server.talk_store.setdefault(doc, {})
            for talk in root.findall('Talk'):
                held[talk.get('talkId', '')] = ET.tostring(talk, encoding='unicode')
        return full(b'<?xml version="1.0" encoding="UTF-8"?><brennix-talk result="success"/>')
    if kind == 'del':
        if fault == 'failure':
            return answer(500, b'not deleted', 'text/plain')
        form = dict(urllib.parse.parse_qsl(body.decode('latin-1'), keep_blank_values=True))
        ids = [i for i in form.get('delTalkId', '').split('^') if i]
        with server.count_lock:
            for held in server.talk_store.values():
                for i in ids:
                    held.pop(i, None)
        return full(b'<?xml version="1.0" encoding="UTF-8"?><brennix-talk result="success"/>')
    return answer(404, b'unknown type', 'text/plain')
