SELECT /*PRG#8431*/ DISTINCT T.LOTE
  FROM (SELECT H.ID_CAMARA,
               C.NUMERO_CAMARA,
               C.NUMERO_CAMARA || ' - ' || C.DESCRICAO DESCRICAO_CAMARA,
               X.LOTE,
               X.SEQUENCIAL,
               X.BANDA,
               X.NUMERO_DIA,
               X.VALOR_PH,
               X.STATUS,
               X.SEQUENCIA_ABATE,
               X.CLASSIFICACAO_RASTREABILIDADE
          FROM (SELECT I.ID_HISTORICO_ABERTURA_CAMARA,
                       L.SEQUENCIA NUMERO_LOTE,
                       R.SEQUENCIA_ABATE SEQUENCIAL,
                       DECODE(I.BANDA, 1, 'A', 'B') BANDA,
                       D.NUMERO_DIA,
                       I.VALOR_PH,
                       I.RESULTADO_CLASSIFICACAO STATUS,
                       L.SEQUENCIA LOTE,
                       R.SEQUENCIA_ABATE || '-' || DECODE(I.BANDA, 1, 'A', 'B') SEQUENCIA_ABATE,
                       DA.CLASSIFICACAO_RASTREABILIDADE,
                       DA.SIGLA PROCEDENCIA
                  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I,
                       VORAN_PEC.REGISTRO_ABATE R,
                       VORAN_PEC.LOTE_ABATE L,
                       VORAN_PEC.DIA D,
                       VORAN_PEC.DESTINO_ABATE DA
                 WHERE I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE
                   AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND R.ID_DIA = D.ID_DIA(+)
                   AND DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, L.ID_DESTINO_ABATE)
                   AND ((:SITUACAO = 0 AND R.RESULTADO_CLASSIFICACAO = 'EX')
                     OR (:SITUACAO = 1 AND R.RESULTADO_CLASSIFICACAO <> 'EX')
                     OR :SITUACAO = 2)
                   AND I.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA
                   AND ((:FILTRARPROCEDENCIA = 1 AND DA.SIGLA IN (SELECT CL.CARACTER FROM VORAN.CLAUSULA_IN CL WHERE CL.CHAVE = 3))
                     OR :FILTRARPROCEDENCIA = 0)
                   AND ((:FILTRARLOTE = 1 AND L.SEQUENCIA IN (SELECT CL.NUMERO FROM VORAN.CLAUSULA_IN CL WHERE CL.CHAVE = 4))
                     OR :FILTRARLOTE = 0)) X,
               VORAN_PEC.HISTORICO_ABERTURA_CAMARA H,
               VORAN_MAT.CAMARA C
         WHERE H.ID_CAMARA = C.ID_CAMARA
           AND H.ID_HISTORICO_ABERTURA_CAMARA = NVL(X.ID_HISTORICO_ABERTURA_CAMARA, H.ID_HISTORICO_ABERTURA_CAMARA)
           AND H.ID_CAMARA = :ID_CAMARA) T
 ORDER BY T.LOTE
