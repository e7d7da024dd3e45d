/*
 * Defines the one saverState instance that the host's sources share.
 */
#include "saver_state.h"

SaverState saverState;
