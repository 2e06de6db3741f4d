// Compiled by the layout check with the include path the editor and the hook
// library have: naming a header that is internal to the desktop layer must
// not compile. INTERNAL_HEADER is the spelling under test.
#include INTERNAL_HEADER
