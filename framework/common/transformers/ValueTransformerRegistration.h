#pragma once

// Registers every transformer class of the framework under its class name, so that
// interface bindings can create them by name. Safe to call more than once.
void registerCommonValueTransformers();
