/*PRG# 8425*/
SELECT T.SIF,
       T.DESCRICAO_LINHA,
       T.TOTAL_ABATIDO,
       T.DATA_ABATE,
       T.ID_LINHA_PRODUCAO,
       T.DATA_FECHAMENTO_CAMARA,
       T.DATA,
       T.ID_CAMARA,
       T.NUMERO_CAMARA,
       T.CAMARA,
       T.DESC_MATURACAO,
       T.USUARIO,
       T.DESCRICAOFILTROCAMARA,
       COUNT(*) TOTAL_CAMARA
  FROM (
        /* side A */
        SELECT 'Serviço de Inspeção Federal - ' ||
               CASE WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
                    THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
                    ELSE EMP.SIF || ' - ' || NVL(LP.LOCAL_PRODUCAO, (EMP.CIDADE || '-' || EMP.UF))
               END SIF,
               TO_CHAR(LP.ID_LINHA_PRODUCAO) || ' - ' || LP.DESCRICAO DESCRICAO_LINHA,
               VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE) TOTAL_ABATIDO,
               TRUNC(R.DATA_ABATE) DATA_ABATE, /* the chosen day: a lot may be dated another day than its animals */
               LP.ID_LINHA_PRODUCAO,
               H.DATA_FECHAMENTO_CAMARA,
               NVL(H.DATA_FECHAMENTO_CAMARA, SYSDATE) DATA,
               C.ID_CAMARA,
               C.NUMERO_CAMARA,
               C.NUMERO_CAMARA || ' - ' || C.DESCRICAO CAMARA,
               DECODE(H.MATURACAO, 1, 'MATURAÇÃO', 'SEM MATURAÇÃO') DESC_MATURACAO,
               TRIM(USER) USUARIO,
               NVL((SELECT SUBSTR(TO_CHAR(LISTAGG(CI.NUMERO, ',') WITHIN GROUP (ORDER BY CI.NUMERO)), 1, 160)
                      FROM VORAN.CLAUSULA_IN CI
                     WHERE CI.CHAVE = 1), '<Todas>') DESCRICAOFILTROCAMARA
          /* chambers and their openings first: the opening is then looked up once a chamber, not once a half */
          FROM VORAN_MAT.CAMARA C,
               /* the chamber's opening by the report's line, its latest when it has several: one section row a chamber */
               (SELECT HH.DATA_FECHAMENTO_CAMARA,
                       HH.MATURACAO,
                       HH.ID_HISTORICO_ABERTURA_CAMARA,
                       HH.ID_CAMARA
                  FROM (SELECT HO.*,
                               ROW_NUMBER() OVER (PARTITION BY HO.ID_CAMARA
                                                  ORDER BY HO.DATA_ABERTURA_CAMARA DESC NULLS LAST,
                                                           HO.ID_HISTORICO_ABERTURA_CAMARA DESC) ULTIMA
                          FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA HO
                         WHERE HO.DATA_ABATE = :DATA_ABATE
                           AND HO.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO) HH
                 WHERE HH.ULTIMA = 1) H,
               VORAN_MAT.ENDERECO_ALMOXARIFADO E,
               VORAN_PEC.REGISTRO_ABATE R,
               VORAN_PEC.LOTE_ABATE L,
               VORAN_PEC.ORDEM_COMPRA_GADO OC,
               VORAN_PCP.LINHA_PRODUCAO LP,
               VORAN_FIS.EMPRESA EMP,
               VORAN_PEC.DESTINO_ABATE DA
         WHERE C.ID_CAMARA = H.ID_CAMARA(+)
           AND E.ID_CAMARA = C.ID_CAMARA
           AND R.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO
           AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
           AND OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
           AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
           AND EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))
           AND C.ATIVO = 1
           AND C.TIPO_CAMARA = 'C'
           AND C.CODIGO_CAMARA IN (SELECT CI.NUMERO
                                     FROM VORAN.CLAUSULA_IN CI
                                    WHERE CI.CHAVE = 1
                                   UNION ALL
                                   SELECT CC.CODIGO_CAMARA
                                     FROM VORAN_MAT.CAMARA CC
                                    WHERE NOT EXISTS (SELECT 1 FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 1))
           AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND R.DATA_ABATE >= :DATA_ABATE AND R.DATA_ABATE < :DATA_ABATE + 1 /* the whole day: a registration may carry a time */
           AND ((:FILTRARPROCEDENCIA = 1 AND DA.SIGLA IN (SELECT CI.CARACTER FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 3))
                OR :FILTRARPROCEDENCIA = 0)
           AND ((:FILTRARLOTE = 1 AND L.SEQUENCIA IN (SELECT CI.NUMERO FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 4))
                OR :FILTRARLOTE = 0)
        UNION ALL
        /* side B: its own address, or side A's when it has none */
        SELECT 'Serviço de Inspeção Federal - ' ||
               CASE WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
                    THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
                    ELSE EMP.SIF || ' - ' || NVL(LP.LOCAL_PRODUCAO, (EMP.CIDADE || '-' || EMP.UF))
               END SIF,
               TO_CHAR(LP.ID_LINHA_PRODUCAO) || ' - ' || LP.DESCRICAO DESCRICAO_LINHA,
               VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE) TOTAL_ABATIDO,
               TRUNC(R.DATA_ABATE) DATA_ABATE,
               LP.ID_LINHA_PRODUCAO,
               H.DATA_FECHAMENTO_CAMARA,
               NVL(H.DATA_FECHAMENTO_CAMARA, SYSDATE) DATA,
               C.ID_CAMARA,
               C.NUMERO_CAMARA,
               C.NUMERO_CAMARA || ' - ' || C.DESCRICAO CAMARA,
               DECODE(H.MATURACAO, 1, 'MATURAÇÃO', 'SEM MATURAÇÃO') DESC_MATURACAO,
               TRIM(USER) USUARIO,
               NVL((SELECT SUBSTR(TO_CHAR(LISTAGG(CI.NUMERO, ',') WITHIN GROUP (ORDER BY CI.NUMERO)), 1, 160)
                      FROM VORAN.CLAUSULA_IN CI
                     WHERE CI.CHAVE = 1), '<Todas>') DESCRICAOFILTROCAMARA
          /* chambers and their openings first: the opening is then looked up once a chamber, not once a half */
          FROM VORAN_MAT.CAMARA C,
               (SELECT HH.DATA_FECHAMENTO_CAMARA,
                       HH.MATURACAO,
                       HH.ID_HISTORICO_ABERTURA_CAMARA,
                       HH.ID_CAMARA
                  FROM (SELECT HO.*,
                               ROW_NUMBER() OVER (PARTITION BY HO.ID_CAMARA
                                                  ORDER BY HO.DATA_ABERTURA_CAMARA DESC NULLS LAST,
                                                           HO.ID_HISTORICO_ABERTURA_CAMARA DESC) ULTIMA
                          FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA HO
                         WHERE HO.DATA_ABATE = :DATA_ABATE
                           AND HO.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO) HH
                 WHERE HH.ULTIMA = 1) H,
               VORAN_MAT.ENDERECO_ALMOXARIFADO E,
               VORAN_PEC.REGISTRO_ABATE R,
               VORAN_PEC.LOTE_ABATE L,
               VORAN_PEC.ORDEM_COMPRA_GADO OC,
               VORAN_PCP.LINHA_PRODUCAO LP,
               VORAN_FIS.EMPRESA EMP,
               VORAN_PEC.DESTINO_ABATE DA
         WHERE C.ID_CAMARA = H.ID_CAMARA(+)
           AND E.ID_CAMARA = C.ID_CAMARA
           /* side B's chamber, spelt out so the address indexes serve it (NVL(...) = E.ID cannot use one) */
           AND (E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B
                OR (R.ID_ENDERECO_ALMOXARIFADO_B IS NULL AND E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO))
           AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
           AND OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
           AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
           AND EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA_B, NVL(R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE))
           AND C.ATIVO = 1
           AND C.TIPO_CAMARA = 'C'
           AND C.CODIGO_CAMARA IN (SELECT CI.NUMERO
                                     FROM VORAN.CLAUSULA_IN CI
                                    WHERE CI.CHAVE = 1
                                   UNION ALL
                                   SELECT CC.CODIGO_CAMARA
                                     FROM VORAN_MAT.CAMARA CC
                                    WHERE NOT EXISTS (SELECT 1 FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 1))
           AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND R.DATA_ABATE >= :DATA_ABATE AND R.DATA_ABATE < :DATA_ABATE + 1 /* the whole day: a registration may carry a time */
           AND ((:FILTRARPROCEDENCIA = 1 AND DA.SIGLA IN (SELECT CI.CARACTER FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 3))
                OR :FILTRARPROCEDENCIA = 0)
           AND ((:FILTRARLOTE = 1 AND L.SEQUENCIA IN (SELECT CI.NUMERO FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = 4))
                OR :FILTRARLOTE = 0)
       ) T
 GROUP BY T.SIF,
          T.DESCRICAO_LINHA,
          T.TOTAL_ABATIDO,
          T.DATA_ABATE,
          T.ID_LINHA_PRODUCAO,
          T.DATA_FECHAMENTO_CAMARA,
          T.DATA,
          T.ID_CAMARA,
          T.NUMERO_CAMARA,
          T.CAMARA,
          T.DESC_MATURACAO,
          T.USUARIO,
          T.DESCRICAOFILTROCAMARA
 ORDER BY T.NUMERO_CAMARA, T.ID_CAMARA, T.DATA /* twin chambers (same number) stay apart */
