/* Preloaded into address-sanitizer test runs. SDL unloads the GL driver when it quits; the
   leak check runs later and no longer sees the driver's globals, so everything they still
   point to would be reported as leaked. Kept loaded, the driver's memory stays reachable
   and real leaks, ours or the driver's, are still reported. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
