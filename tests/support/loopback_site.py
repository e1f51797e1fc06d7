#!/usr/bin/env python3
"""A video site on 127.0.0.1 for tests that run the real yt-dlp.

It answers the loopback extractor plugin (ytdlp_plugin/) from a site description in JSON:

  {"videos": {"VIDEOID0001": {
       "title": "Title",
       "requireCookie": "SID=letmein",     # formats only for a request carrying this cookie
       "error": "Video unavailable",       # always fail with this message
       "formats": [{"format_id": "18", "ext": "mp4", "file": "/path/18.mp4",
                    "vcodec": "avc1", "acodec": "mp4a", "width": 640, "height": 360,
                    "dropAfter": 0,        # bytes sent per request before hanging up; 0: all
                    "stallAfter": 0}],     # bytes sent from the start before the site goes
                                           # silent, the connection open; 0: never
       "subtitles": {"en": "/path/en.vtt"},
       "automaticCaptions": {"es": "/path/es.vtt"}}},
   "requestLog": "/path/requests.log"}     # one line per request: path, Range, cookie seen

Paths: /watch?v=ID (a watch page with the title), /info/ID (the video's description or its
error), /media/ID/FORMAT (the file, with Range support), /subs/ID/LANG (a subtitle file).
It prints its port on the first line of its output and ends when its standard input closes.
"""
import http.server
import json
import os
import re
import sys
import threading
import time
import urllib.parse

BOT_CHECK = "Sign in to confirm you\u2019re not a bot. This helps protect our community. Learn more"


def load_site(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def site(self):
        return load_site(self.server.site_path)

    def log_request_line(self, site, cookie_ok):
        log = site.get("requestLog")
        if not log:
            return
        with self.server.log_lock, open(log, "a", encoding="utf-8") as f:
            f.write(f"{self.path}\t{self.headers.get('Range', '')}\t{'cookie' if cookie_ok else ''}\n")

    def send_body(self, status, body, content_type, extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value):
        self.send_body(status, json.dumps(value).encode(), "application/json")

    def cookies(self):
        # The plugin forwards the cookies yt-dlp holds for the site in a header of its own.
        text = self.headers.get("X-Loopback-Cookies", "")
        return {part.strip() for part in text.split(";") if part.strip()}

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        site = self.site()
        videos = site.get("videos", {})
        url = urllib.parse.urlsplit(self.path)
        parts = [urllib.parse.unquote(p) for p in url.path.split("/") if p]
        video_id = None
        if url.path == "/watch":
            video_id = urllib.parse.parse_qs(url.query).get("v", [""])[0]
        elif len(parts) >= 2:
            video_id = parts[1]
        video = videos.get(video_id)
        required = video.get("requireCookie") if video else None
        cookie_ok = not required or required in self.cookies()
        self.log_request_line(site, cookie_ok)
        if video is None:
            return self.send_json(404, {"error": "Video unavailable. This video is not available"})
        if url.path == "/watch":
            title = video.get("title", video_id).replace("&", "&amp;").replace('"', "&quot;")
            page = f'<html><head><meta name="title" content="{title}"></head><body></body></html>\n'
            return self.send_body(200, page.encode(), "text/html; charset=utf-8")
        if parts[0] == "info":
            if video.get("error"):
                return self.send_json(200, {"error": video["error"]})
            if not cookie_ok:
                return self.send_json(200, {"error": BOT_CHECK})
            return self.send_json(200, self.describe(video_id, video))
        if not cookie_ok:
            return self.send_body(403, b"forbidden", "text/plain")
        if parts[0] == "media" and len(parts) == 3:
            fmt = next((f for f in video.get("formats", []) if f["format_id"] == parts[2]), None)
            if fmt:
                return self.send_file(fmt["file"], "application/octet-stream", fmt.get("dropAfter", 0),
                                      fmt.get("stallAfter", 0))
        if parts[0] == "subs" and len(parts) == 3:
            subs = {**video.get("automaticCaptions", {}), **video.get("subtitles", {})}
            if parts[2] in subs:
                return self.send_file(subs[parts[2]], "text/vtt; charset=utf-8", 0)
        self.send_body(404, b"not found", "text/plain")

    def describe(self, video_id, video):
        base = self.server.base

        def tracks(languages):
            return {lang: [{"ext": "vtt", "url": f"{base}/subs/{video_id}/{lang}"}] for lang in languages}

        formats = []
        for fmt in video.get("formats", []):
            formats.append({
                "format_id": fmt["format_id"], "ext": fmt["ext"],
                "url": f"{base}/media/{video_id}/{fmt['format_id']}",
                "vcodec": fmt.get("vcodec", "none"), "acodec": fmt.get("acodec", "none"),
                "width": fmt.get("width"), "height": fmt.get("height"),
                "filesize": os.path.getsize(fmt["file"]),
            })
        return {"id": video_id, "title": video.get("title", video_id), "formats": formats,
                "subtitles": tracks(video.get("subtitles", {})),
                "automatic_captions": tracks(video.get("automaticCaptions", {}))}

    def send_file(self, path, content_type, drop_after, stall_after=0):
        with open(path, "rb") as f:
            data = f.read()
        size = len(data)
        start, end, status, extra = 0, size - 1, 200, {"Accept-Ranges": "bytes"}
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if match and (match.group(1) or match.group(2)):
            if match.group(1):
                start = int(match.group(1))
                end = min(int(match.group(2)), size - 1) if match.group(2) else size - 1
            else:
                start = max(0, size - int(match.group(2)))
            if start >= size or start > end:
                return self.send_body(416, b"", content_type, {"Content-Range": f"bytes */{size}"})
            status = 206
            extra["Content-Range"] = f"bytes {start}-{end}/{size}"
        body = data[start:end + 1]
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        # A download from the start stops half way without an end, as when the line goes quiet;
        # the client is killed meanwhile, and a request for the rest gets it.
        if stall_after and start == 0 and stall_after < len(body):
            self.wfile.write(body[:stall_after])
            self.wfile.flush()
            time.sleep(3600)
            return
        if drop_after and drop_after < len(body):
            self.wfile.write(body[:drop_after])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.site_path = sys.argv[1]
    server.base = f"http://127.0.0.1:{server.server_address[1]}"
    server.log_lock = threading.Lock()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()  # the test ends: its end of the pipe closes
    os._exit(0)


if __name__ == "__main__":
    main()
