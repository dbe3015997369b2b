// Which downloads the web view may save, and the name the save dialog suggests.
#include <gtest/gtest.h>

#include "shell/linux/descargas.hpp"

namespace cs = corvalindo_shell;

TEST(Descargas, SoAsDaPropriaPagina) {
    EXPECT_TRUE(cs::descarga_permitida("blob:corvalindo://app/1234-5678"));
    EXPECT_TRUE(cs::descarga_permitida("corvalindo://app/pdf-modulo/LICENCAS-DE-TERCEIROS.txt"));
    EXPECT_TRUE(cs::descarga_permitida("data:application/pdf;base64,JVBERi0="));
    EXPECT_FALSE(cs::descarga_permitida("blob:https://outro.com/1234"));
    EXPECT_FALSE(cs::descarga_permitida("https://exemplo.com/virus.pdf"));
    EXPECT_FALSE(cs::descarga_permitida("file:///etc/passwd"));
    EXPECT_FALSE(cs::descarga_permitida("corvalindo://app.outro/x"));
    EXPECT_FALSE(cs::descarga_permitida(""));
}

// "../../.bashrc" keeps only its last part, and the leading dot stays. "x/.." leaves "..", which
// is no file name, so the fallback is suggested, as for an empty text.
TEST(Descargas, NomeSugerido) {
    EXPECT_EQ(cs::nome_sugerido_descarga("documento-juntado.pdf"), "documento-juntado.pdf");
    EXPECT_EQ(cs::nome_sugerido_descarga("../../.bashrc"), ".bashrc");
    EXPECT_EQ(cs::nome_sugerido_descarga("pasta\\autos.zip"), "autos.zip");
    EXPECT_EQ(cs::nome_sugerido_descarga("a\nb\t.pdf"), "ab.pdf");
    EXPECT_EQ(cs::nome_sugerido_descarga("Petição — cópia.pdf"), "Petição — cópia.pdf");
    EXPECT_EQ(cs::nome_sugerido_descarga(""), "download");
    EXPECT_EQ(cs::nome_sugerido_descarga("x/.."), "download");
}
