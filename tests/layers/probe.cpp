// Compiled against one layer's target with LAYER_PROBE_HEADER naming a header: it builds
// exactly when that layer may include the header.
#include LAYER_PROBE_HEADER
