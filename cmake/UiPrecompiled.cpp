// The unit that precompiles cmake/UiPrecompiled.h for the ui libraries; it holds nothing.
