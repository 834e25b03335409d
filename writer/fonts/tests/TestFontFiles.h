#pragma once
// Installed fonts the font tests embed (Debian's fonts-dejavu-core and fonts-nanum).
inline constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* nanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
