/*
 * Defines the single shared VorlexState, which starts with its member defaults.
 */
#include "authoring/plugin_state.h"

VorlexState g_vorlex;
