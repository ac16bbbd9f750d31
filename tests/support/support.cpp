// Shared test helpers live beside this file; it keeps the support library non-empty.
namespace kelvora::test {
int supportLibraryAnchor = 0;
}  // namespace kelvora::test
