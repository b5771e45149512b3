/* The least a statically linked program can cost: the C start-up, exec and exit.
   The benchmark sets vxdorcnv's figures beside this one's. */
int main(void) { return 0; }
