// The one style sheet of the signing dialogs and the certificate section,
// installed into the page once. The certificate list opens in the flow of
// the section (pushing what follows down), so a dialog body that scrolls
// never cuts it off. A dialog's message area stands between its scrolled
// body and its buttons, so a message is always in view. An element marked
// hidden stays hidden whatever display its class gives it.

export const ID_ESTILO = 'sgEstilo';

const ACENTO = 'var(--accent, #1f5fa8)';

export const CSS_ASSINATURA = `
.sg-dialog [hidden],.sg-cp [hidden]{display:none!important}
.sg-dialog{width:600px;max-width:96vw;max-height:94vh;display:flex;flex-direction:column;font-size:13px}
.sg-dialog>.corpo,.sg-dialog .sg-corpo{overflow:auto;flex:1 1 auto;min-height:0}
.sg-dialog>.sg-msg{flex:none;max-height:30vh;overflow:auto;padding:6px 16px 0;border-top:1px solid #e2e2e2}
.sg-dialog>.sg-msg:empty{display:none}
.sg-dialog section,.sg-dialog .sg-secao,.sg-cp{border:1px solid #d6d6d6;border-radius:4px;padding:8px 10px;margin:0 0 8px}
.sg-dialog h4,.sg-cp h4{font-size:12px;font-weight:600;color:${ACENTO};margin:0 0 6px}
.sg-lin{display:flex;gap:6px;align-items:center;margin:4px 0}
.sg-arq{flex:1 1 auto;min-width:0;background:#f1f1f1;border:1px solid #d6d6d6;border-radius:3px;padding:3px 6px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;color:#444}
.sg-b{height:24px;padding:0 8px;font-size:12px;white-space:nowrap;cursor:pointer}
.sg-dialog input[type=text],.sg-dialog input[type=number],.sg-dialog input[type=password],.sg-dialog select,
.sg-cp input[type=password],.sg-cp select{height:24px;width:100%;box-sizing:border-box}
.sg-dialog textarea{height:44px;width:100%;box-sizing:border-box;resize:none}
.sg-cp{position:relative}
.sg-sel{flex:1 1 auto;min-width:0;height:30px;display:flex;align-items:center;gap:6px;padding:0 6px;background:#fff;border:1px solid #b9b9b9;border-radius:3px;text-align:left;cursor:pointer;font:inherit}
.sg-sel:focus-visible{outline:2px solid ${ACENTO};outline-offset:1px}
.sg-sel-txt{flex:1 1 auto;min-width:0;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.sg-ico{flex:0 0 18px;width:18px;height:18px;display:inline-flex;align-items:center;justify-content:center;color:#555}
.sg-ico svg{width:18px;height:18px}
.sg-seta{flex:0 0 auto;color:#666}
.sg-menu{position:relative;margin:2px 0 6px;max-height:250px;overflow:auto;background:#fff;border:1px solid #b9b9b9;border-radius:3px;box-shadow:0 4px 14px rgba(0,0,0,.18)}
.sg-grupo{position:sticky;top:0;z-index:1;background:#f3f3f3;color:#555;font-size:11px;font-weight:600;padding:3px 8px;border-bottom:1px solid #e2e2e2}
.sg-item{display:flex;align-items:center;gap:8px;padding:4px 8px;cursor:pointer}
.sg-item.dest{background:#e6effa}
.sg-item.sel{box-shadow:inset 3px 0 0 ${ACENTO}}
.sg-item.sg-off{color:#8a8a8a}
.sg-item.sg-off .sg-ico{opacity:.5}
.sg-itxt{flex:1 1 auto;min-width:0}
.sg-itxt b{font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.sg-itxt small{display:block;font-size:11px;color:#666;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.sg-ausente{color:#c62828}
.sg-itxt small.sg-ausente{color:#c62828}
.sg-selo{display:inline-block;margin-left:6px;padding:0 5px;border-radius:8px;background:#c62828;color:#fff;font-size:10px;font-weight:600;vertical-align:1px}
.sg-x{flex:0 0 auto;border:0;background:transparent;color:#777;font-size:14px;width:20px;height:20px;cursor:pointer;border-radius:3px}
.sg-x:hover{background:#eee;color:#c62828}
.sg-vazio{padding:6px 8px;font-size:12px;color:#555}
.sg-vazio small{display:block;font-size:11px;white-space:pre-wrap;margin-top:3px}
.sg-procurar{border-top:1px solid #e2e2e2}
.sg-ck{display:flex;align-items:center;gap:6px;cursor:pointer}
.nota{font-size:11px;color:#666}
.sg-cert{background:#eaf2fb;border:1px solid #c9dcf1;border-radius:4px;padding:6px 8px;margin-top:6px}
.sg-cert dl{display:grid;grid-template-columns:110px 1fr;gap:2px 8px;margin:0}
.sg-cert dt{color:#555}
.sg-cert dd{margin:0;word-break:break-word}
.sg-origem{margin-top:3px}
.sg-aviso,.sg-erro{border-radius:4px;padding:5px 8px;margin-top:4px;font-size:12px}
.sg-aviso{background:#fff7d6;border:1px solid #ecd27a;color:#5c4a00}
.sg-erro{background:#fdecea;border:1px solid #f0b4ae;color:#8e1c13}
.sg-grade,.sg-campos{display:grid;grid-template-columns:1fr 1fr;gap:6px 10px}
.sg-res{border:1px solid #ddd;border-left:4px solid #999;border-radius:4px;padding:6px 8px;margin:6px 0}
.sg-res.ok{border-left-color:#2e7d32}.sg-res.atencao{border-left-color:#e0a800}.sg-res.invalida{border-left-color:#c62828}
.sg-res .tit{font-weight:600;display:flex;gap:8px;align-items:center}
.sg-res .tag{color:#fff;border-radius:8px;padding:0 6px;font-size:11px;background:#999}
.sg-res.ok .tag{background:#2e7d32}.sg-res.atencao .tag{background:#b78900}.sg-res.invalida .tag{background:#c62828}
.sg-res dl{display:grid;grid-template-columns:130px 1fr;gap:2px 8px;margin:4px 0}
.sg-res dd{margin:0}.sg-res ul{margin:4px 0;padding-left:18px}
.sg-lista{max-height:200px;overflow:auto;font-size:11px;border:1px solid #ddd}
.sg-lista table{border-collapse:collapse;width:100%}
.sg-lista th{position:sticky;top:0;background:#f3f3f3;text-align:left}
.sg-lista td,.sg-lista th{padding:2px 6px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;max-width:240px}
.sg-lista tr.ign{background:#fff7d6}.sg-lista tr.err{background:#fdecea}
.sg-solta{border:2px dashed #b9b9b9;border-radius:6px;padding:14px;text-align:center;color:#666}
.sg-solta.sobre{border-color:${ACENTO};background:#eef4fb}
.sg-barra{height:12px;background:#e6e6e6;border-radius:6px;overflow:hidden}
.sg-barra>*{height:100%;width:0;background:${ACENTO}}
.sg-resumo{display:flex;gap:10px}
.sg-resumo>*{flex:1 1 0;text-align:center}
.sg-resumo b{display:block;font-size:20px}
`;

/** Installs the signing dialogs' style sheet once (style element #sgEstilo). */
export function estiloAssinatura() {
  if (document.getElementById(ID_ESTILO)) return;
  const estilo = document.createElement('style');
  estilo.id = ID_ESTILO;
  estilo.textContent = CSS_ASSINATURA;
  document.head.append(estilo);
}
