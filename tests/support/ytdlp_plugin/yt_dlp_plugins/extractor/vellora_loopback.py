"""Answers the video service's watch addresses from the tests' loopback site (loopback_site.py).

The site's address comes from VELLORA_LOOPBACK_SITE ("http://127.0.0.1:PORT"); without it the
plugin claims nothing. The cookies yt-dlp holds for the service (from --cookies-from-browser,
for instance) are forwarded to the site, which decides what the request may see.
"""
import os

from yt_dlp.extractor.common import InfoExtractor
from yt_dlp.utils import ExtractorError


class VelloraLoopbackIE(InfoExtractor):
    IE_NAME = 'youtube:loopback'  # the service's own extractor keeps its name
    _VALID_URL = (r'https?://(?:(?:www|m)\.youtube\.com|127\.0\.0\.1(?::\d+)?)'
                  r'/watch\?(?:[^#]*&)?v=(?P<id>[0-9A-Za-z_-]{11})')

    @classmethod
    def suitable(cls, url):
        return bool(os.environ.get('VELLORA_LOOPBACK_SITE')) and super().suitable(url)

    def _real_extract(self, url):
        video_id = self._match_id(url)
        site = os.environ['VELLORA_LOOPBACK_SITE'].rstrip('/')
        jar = self._get_cookies('https://www.youtube.com/')
        cookies = '; '.join(f'{name}={morsel.value}' for name, morsel in jar.items())
        info = self._download_json(f'{site}/info/{video_id}', video_id,
                                   headers={'X-Loopback-Cookies': cookies})
        if info.get('error'):
            raise ExtractorError(info['error'], expected=True, video_id=video_id)
        # Media and subtitle requests carry the same cookies.
        headers = {'X-Loopback-Cookies': cookies}
        for track in info.get('formats', []):
            track['http_headers'] = headers
        for tracks in (info.get('subtitles', {}), info.get('automatic_captions', {})):
            for entries in tracks.values():
                for entry in entries:
                    entry['http_headers'] = headers
        return info
