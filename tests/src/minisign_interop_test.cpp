// Signatures against Debian's minisign, a tool nobody here wrote: each side checks the other's.
#include "src/minisign.h"

#include "update_signing.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <initializer_list>

namespace kelvora {
namespace {

// Each test works in its own temporary folder, which is also minisign's working directory, so both
// sides exchange keys, packages and signatures as files under short names. SetUp fails the test
// when the tool is missing and writes a package of 70005 bytes for the tests to sign.
class MinisignInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty())
        << "minisign is not installed (scripts/packages.txt lists it)";
    write(QStringLiteral("package.tar.gz"), QByteArray(70000, 'k') + "einde");
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  // The ASSERTs return only from this helper; the test itself goes on after a failed write.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // A file that cannot be opened reads as empty bytes.
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // minisign's exit code; -1 when it did not end within the time-out.
  int minisign(std::initializer_list<const char*> words) const {
    QStringList args;
    for (const char* word : words) args.append(QString::fromUtf8(word));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // With the null device as input, a question from minisign meets the end of input instead of
    // waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("minisign"), args);
    if (!process.waitForFinished(20000)) return -1;
    // A crash gives -1 as well, so 0 always means that minisign ended normally and reported
    // success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  // Null means the signature is valid; otherwise the text says why not. A key or signature that
  // cannot be parsed returns its own error before any hashing is done.
  std::optional<QString> verifyOurs(const QString& pubkeyBase64, const QByteArray& file,
                                    const QByteArray& signatureText) const {
    const auto key = parseMinisignPublicKey(pubkeyBase64);
    const auto signature = parseMinisignSignature(signatureText);
    if (!key.ok()) return key.error();
    if (!signature.ok()) return signature.error();
    // The signature is checked against the finished hash, not the file's bytes, which is why only
    // prehashed signatures can pass.
    FileHasher hasher;
    hasher.add(file.constData(), file.size());
    return verifyMinisign(key.value(), signature.value(), hasher.finish());
  }

  QTemporaryDir dir;
};

TEST_F(MinisignInterop, PackageSignedByMinisignVerifies) {
  // -W makes a secret key without a password, so neither this call nor the signing has to ask for
  // one.
  ASSERT_EQ(minisign({"-G", "-W", "-p", "k.pub", "-s", "k.sec"}), 0);
  // -t sets the trusted comment, whose fields are separated by tabs. The version field is read
  // back from it below.
  ASSERT_EQ(minisign({"-S", "-s", "k.sec", "-m", "package.tar.gz", "-t",
                      "timestamp:1796000000\tfile:package.tar.gz\tversion:0.1.10"}),
            0);
  // The whole public key file, comment line included, is encoded once more as base64. The 152
  // characters checked below stand for 112 to 114 bytes.
  const QString pubkey = QString::fromLatin1(read(QStringLiteral("k.pub")).toBase64());
  EXPECT_EQ(pubkey.size(), 152);
  const QByteArray signature = read(QStringLiteral("package.tar.gz.minisig"));
  const QByteArray package = read(QStringLiteral("package.tar.gz"));
  EXPECT_EQ(verifyOurs(pubkey, package, signature), std::nullopt);
  // The key line alone is taken too.
  EXPECT_EQ(verifyOurs(QString::fromLatin1(read(QStringLiteral("k.pub")).split('\n')[1]), package,
                       signature),
            std::nullopt);
  EXPECT_EQ(trustedCommentField(parseMinisignSignature(signature).value().trustedComment,
                                QStringLiteral("version")),
            QStringLiteral("0.1.10"));
  // One extra byte at the end changes the hash, so the same signature must no longer match.
  EXPECT_NE(verifyOurs(pubkey, package + "x", signature), std::nullopt);

  // The legacy form (the whole file signed, no prehash) is not taken.
  ASSERT_EQ(minisign({"-S", "-l", "-s", "k.sec", "-m", "package.tar.gz", "-x", "legacy.minisig"}),
            0);
  EXPECT_NE(verifyOurs(pubkey, package, read(QStringLiteral("legacy.minisig"))), std::nullopt);
}

// Covers the other direction: minisign accepts a key file, signature and trusted comment written
// by the signing helper.
TEST_F(MinisignInterop, OurSignatureVerifiesWithMinisign) {
  const SigningKey key = generateSigningKey();
  write(QStringLiteral("ours.pub"), publicKeyFileText(key));
  const QByteArray package = read(QStringLiteral("package.tar.gz"));
  // minisign looks for the signature next to the package under its name plus ".minisig", so the -V
  // calls need not name it.
  write(QStringLiteral("package.tar.gz.minisig"),
        signatureFileText(key, package,
                          packageComment(1796000000, QStringLiteral("package.tar.gz"),
                                         QStringLiteral("0.1.10"))));
  EXPECT_EQ(minisign({"-V", "-p", "ours.pub", "-m", "package.tar.gz"}), 0);
  // Only the package changes; the key and signature files stay as they were, so the refusal can
  // only come from the content.
  write(QStringLiteral("package.tar.gz"), package + "x");
  EXPECT_NE(minisign({"-V", "-p", "ours.pub", "-m", "package.tar.gz"}), 0);
}

TEST_F(MinisignInterop, SecretKeyFilesPassBothWays) {
  // minisign's secret key signs through our helper...
  ASSERT_EQ(minisign({"-G", "-W", "-p", "k.pub", "-s", "k.sec"}), 0);
  QString error;
  // The key pair comes from minisign's own file. Verifying with k.pub below shows that the right
  // secret key was read, not merely one that parses.
  const auto theirs = readSecretKeyFile(read(QStringLiteral("k.sec")), &error);
  ASSERT_TRUE(theirs) << error.toStdString();
  const QByteArray package = read(QStringLiteral("package.tar.gz"));
  write(QStringLiteral("package.tar.gz.minisig"), signatureFileText(*theirs, package, "version:1"));
  EXPECT_EQ(minisign({"-V", "-p", "k.pub", "-m", "package.tar.gz"}), 0);

  // ...and ours signs through minisign.
  const SigningKey ours = generateSigningKey();
  write(QStringLiteral("ours.sec"), secretKeyFileText(ours));
  write(QStringLiteral("ours.pub"), publicKeyFileText(ours));
  // -x names the signature file, which is then checked with the public key of the same generated
  // pair.
  ASSERT_EQ(minisign({"-S", "-s", "ours.sec", "-m", "package.tar.gz", "-x", "m.minisig"}), 0);
  EXPECT_EQ(verifyOurs(publicKeyBase64(ours), package, read(QStringLiteral("m.minisig"))),
            std::nullopt);
}

}  // namespace
}  // namespace kelvora
