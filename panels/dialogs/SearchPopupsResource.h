// Identifiers of the search-copy and web-search popups' templates (SearchPopups.rc, taken in by
// the panels' resource script).
#pragma once

#define IDD_SEARCH_COPY 340
#define IDD_SEARCH_WEB 341
#define IDC_SEARCHCOPY_SEARCH 6035
#define IDC_SEARCHCOPY_COPY 6036
#define IDC_SEARCHCOPY_HIGHLIGHT 6037
#define IDC_WEB_DAUM 6037
#define IDC_WEB_GOOGLE 6038
#define IDC_WEB_NATE 6039
#define IDC_WEB_NAVERDIC 6040
#define IDC_WEB_NAVER 6041
#define IDC_WEB_PANEL 6081
