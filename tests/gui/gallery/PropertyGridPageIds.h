// The toolkit gallery's property-grid page, shared with its resource script and the tests that
// drive it.
#pragma once

#define IDD_GALLERY_PROPERTIES 0x7801
#define IDC_GALLERY_PROPERTY_GRID 1100
// "view V rows N focus R rowh H name W data D tip T button L T R B" while the dialog is open,
// "result K=V;..." once OK took the values (the document store's, read from its cells).
#define IDC_GALLERY_PROPERTY_STATUS 0x7802
